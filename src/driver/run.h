#pragma once

#include <string>
#include <vector>

#include "common/output.h"

namespace rompack {

// One run of rompack: `args` is the command line, the program's own
// invocation first. With no argument or more than one, prints the usage
// line; with exactly "--help" or "-h" the help, with "--version" or "-V"
// the version. Any other single argument is the list file: packs it, and
// only then prints the report on `out`. Gives the exit status, 0. Raises
// what pack raises, and SystemError when `out` cannot be written (the image
// is then in place). Writes nothing on `err`, which it takes as every
// program does.
int run_rompack(const std::vector<std::string>& args, Output& out, Output& err);

}  // namespace rompack
