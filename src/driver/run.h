#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace rompack {

// One run of the program: `args` is the command line, the program's own
// invocation first. Prints the usage line, or builds the image in memory,
// writes it beside the output path, prints the report on `out` and puts the
// image in place; gives the exit status, 0. Raises InputError when the input
// is at fault (nothing is printed then, nothing on disk has changed, and the
// caller exits with 1), SystemError when a file cannot be read or written or
// `out` cannot be written (the output path is then as it was), and
// std::bad_alloc.
int run(const std::vector<std::string>& args, std::ostream& out);

}  // namespace rompack
