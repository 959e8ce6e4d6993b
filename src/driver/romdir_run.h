#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace rompack {

// What romdir's command line asks for.
struct RomdirOptions {
    bool json = false;
    std::optional<std::string> compare;  // the list file to compare with
    std::optional<std::string> extract;  // the folder to extract into
    bool force = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> images;
};

// The options of a command line (its first word the program's name), read as
// GNU tools read theirs (getopt_long: "--compare LIST" or "--compare=LIST",
// -h for --help, -V for --version, options anywhere before "--"), or, in
// `error`, why it is not one: an unknown option, an option without its
// value, an option given twice, --force without --extract, or no image.
struct ParsedRomdirArgs {
    RomdirOptions options;
    std::string error;
};
ParsedRomdirArgs parse_romdir_args(const std::vector<std::string>& args);

// One run of romdir: lists and checks each image on `out`, compares and
// extracts as asked, and gives the exit status: 0 when every image is sound
// (and identical, and wholly extracted), 1 when any has a problem or differs,
// 2 for a wrong command line (the usage on `err`) or when an operand could not
// be read or a file not be written ("romdir: <what>: <reason>" on `err`, and
// the next one is tried). Never writes over a file that the run reads: the
// images, the list of --compare and its program files. Raises InputError
// when the list of --compare is wrong, SystemError when it cannot be read;
// with --json neither, as the document then holds the list's error (and the
// status is 1 or 2).
int run_romdir(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace rompack
