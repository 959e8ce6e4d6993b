#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace rompack {

// One run of the program: `args` is the command line, the program's own
// invocation first. With no argument or more than one, prints the usage line;
// with exactly "--help" or "-h" the help, with "--version" or "-V" the
// version. Any other single argument is the list file: builds the image in
// memory, writes it beside the output path, forces it to the disk, renames it
// over the output path, forces the folder to the disk, and only then prints
// the report on `out`. Gives the exit status, 0. Raises InputError when the
// input is at fault (nothing is printed then, nothing on disk has changed,
// and the caller exits with 1); SystemError when a file cannot be read or
// written (the output path is then as it was, but for a folder that cannot
// be forced to the disk after the rename) or when `out` cannot be written
// (the image is then in place); and std::bad_alloc.
int run(const std::vector<std::string>& args, std::ostream& out);

}  // namespace rompack
