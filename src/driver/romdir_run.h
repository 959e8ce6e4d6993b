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

// The options of a command line (its first word the program's name), or, in
// `error`, why it is not one: an unknown option, an option without its
// value, --force without --extract, or no image.
struct ParsedRomdirArgs {
    RomdirOptions options;
    std::string error;
};
ParsedRomdirArgs parse_romdir_args(const std::vector<std::string>& args);

// One run of romdir: lists and checks each image on `out`, compares and
// extracts as asked, and gives the exit status: 0 when every image is sound
// (and identical), 1 when any has a problem or differs, 2 for a wrong
// command line (the usage on `err`). Raises InputError when the list of
// --compare is wrong, SystemError when an image cannot be read or a program
// cannot be extracted.
int run_romdir(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace rompack
