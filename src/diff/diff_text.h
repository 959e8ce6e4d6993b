#pragma once

#include <string>

#include "diff/diff.h"

// romdir --diff in words.
namespace rompack::inspect {

// The verdict as text: a line for each file as romdir lists it, its problems
// (the first 20 and how many more, unless `all_problems`), a line for each
// change, and a last line that says whether they are the same (or hold the
// same image, and what a read-back holds past it), or where their bytes
// differ.
std::string text_diff(const DiffSide& old_image, const DiffSide& new_image,
                      const DiffVerdict& verdict, bool all_problems = false);

// The verdict on a pair as text: the image's lines as a diff gives them, a
// line for each chip (its size and CRC-32, and what its records leave out),
// then for each chip whether it holds its part of the image, where, and
// what went wrong where it does not (the diagnosis in the chip's offsets),
// and a last line that says whether the two hold the image and how they
// share it.
std::string text_pair(const PairRun& run, bool all_problems = false);

}  // namespace rompack::inspect
