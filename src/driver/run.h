#pragma once

#include <string>
#include <vector>

#include "common/output.h"

namespace rompack {

// One run of rompack: `args` is the command line, the program's own
// invocation first. When its first argument is --update (or -u), changes an
// image as update_image does and prints the report on `out`, or, when the
// rest of the command line is wrong, says why and the usage of --update on
// `err` and gives 2. Else, with no argument or more than one, prints the
// usage line; with exactly "--help" or "-h" the help, with "--version" or
// "-V" the version. Any other single argument is the list file: packs it,
// and only then prints the report on `out`. Gives the exit status, 0 unless
// said. Raises what pack and update_image raise, and SystemError when `out`
// cannot be written (the image is then in place).
int run_rompack(const std::vector<std::string>& args, Output& out, Output& err);

}  // namespace rompack
