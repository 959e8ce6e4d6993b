#pragma once

#include <string>

#include "common/output.h"

// romdir --plan: what a list file's programs take of its image, before
// rompack is run on it.
namespace rompack {

// Reads the list file `list` and its programs as rompack does and judges
// them as rompack does (its own message when it refuses them), then says on
// `out` each program's length and blocks, the blocks in all against the
// mode's, and, when they do not fit, by how many blocks, the fewest programs
// to leave out for the rest to fit, and whether each other mode holds them
// all; with `json` as one JSON object. Writes no file. Gives the exit
// status: 0 when rompack writes the image, 1 when it refuses the list, 2
// when the list or a program cannot be read ("romdir: <what>: <reason>" on
// `err`, and with `json` an object of the list and its error on `out`).
int plan_list_file(const std::string& list, bool json, Output& out, Output& err);

}  // namespace rompack
