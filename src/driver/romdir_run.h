#pragma once

#include <string>
#include <vector>

#include "common/output.h"

namespace rompack {

// One run of romdir: reads the command line (romdir_options.h), calls the
// mode it asks for (the listing, its map, --print, --diff or --plan), and
// renders the mode's result on `out` as text or, with --json, as one JSON
// document; what the system failed at goes to `err` as it happens. Gives the
// exit status: the mode's (0 for sound and the same, 1 for a problem or a
// difference, 2 for what could not be read or written), or 2 for a wrong
// command line (its message and the usage on `err`). Raises what the mode
// raises: InputError for a list of --compare that rompack refuses (not with
// --json), SystemError for one that cannot be read and for a standard output
// that is one of the files read.
int run_romdir(const std::vector<std::string>& args, Output& out, Output& err);

}  // namespace rompack
