#pragma once

#include <string>
#include <vector>

#include "common/output.h"

namespace rompack {

// What packing a list file made: the image's path, and the report that says so.
struct Packed {
    std::string outputfile;
    std::string report;
};

// Packs the list file `list_file`: builds the image in memory and writes it
// to the output path by the file layer's write protocol (files/file_system.h).
// Raises InputError when the input is at fault (nothing on disk has changed
// then), and SystemError when a file cannot be read or written (the output
// path is then as it was, but for a folder that cannot be forced to the disk
// after the rename).
Packed pack(const std::string& list_file);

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
