#include "driver/help.h"

#include <functional>

#include "input/config.h"
#include "platform/process.h"

namespace rompack {

namespace {

// Each mode in words, one after another: "A, B or C".
std::string each_mode(const std::string& last_joiner,
                      const std::function<std::string(const Mode&, bool first)>& words) {
    std::string text;
    for (std::size_t k = 0; k < modes.size(); ++k) {
        text += k == 0 ? "" : k + 1 == modes.size() ? last_joiner : ", ";
        text += words(modes[k], k == 0);
    }
    return text;
}

}  // namespace

std::string rompack_help() {
    const std::string sizes = each_mode(" or ", [](const Mode& mode, bool first) {
        return std::string(mode.code) + " (" + std::to_string(mode.final_file_size) +
               " bytes, up to " + std::to_string(mode.max_number_of_files) +
               (first ? " programs)" : ")");
    });
    const std::string codes =
        each_mode(" or ", [](const Mode& mode, bool) { return std::string(mode.code); });
    return "Packs the program files that a list file names into one ROM image of mode\n" + sizes +
           ".\n"
           "\n"
           "The list file is UTF-8 text; blank lines and trailing white space are ignored.\n"
           "  line 1: the image's path, from the working folder; its name begins with the\n"
           "          mode, " +
           codes +
           ", and ends in .ROM (added where it is missing);\n"
           "  then:   one program file's path a line, from the list file's folder, no two\n"
           "          alike; each name at most 8 characters, a dot and 3 more, ASCII.\n"
           "\n"
           "  -h, --help      print this help\n"
           "  -V, --version   print the version\n"
           "A list file with such a name is reached as ./--help.\n"
           "\n"
           "Exit status: 0 when the image was written (or this help, the version or the\n"
           "usage line printed), 1 when the input is wrong (the message on standard\n"
           "output), 2 when the system failed (on standard error).\n"
           "A run that fails before the new image is in place leaves the output path as\n"
           "it was.\n"
           "\n"
           "The manual: " +
           process::manual("rompack") + "; it lists every message.\n";
}

std::string romdir_usage() {
    return "Usage: romdir [--json] [--compare LIST] [--extract DIR [--force]] [--only PATTERN]... "
           "IMAGE...\n"
           "       romdir [--compare LIST] [--force] --print NAME IMAGE\n"
           "       romdir [--json] --diff OLD NEW\n";
}

std::string romdir_help() {
    const std::string sizes = each_mode(" and ", [](const Mode& mode, bool) {
        return std::string(mode.code) + " (" + std::to_string(mode.final_file_size) + " bytes)";
    });
    return "Lists and checks ROM images of mode " + sizes +
           ".\n"
           "IMAGE may be - for standard input.\n"
           "\n"
           "  -j, --json             print the listing as one JSON document\n"
           "  -c, --compare=LIST     compare each image with the image that LIST gives\n"
           "  -x, --extract=DIR      write each program into DIR as STEM.EXT, and a list\n"
           "                         file from which rompack writes the image again\n"
           "  -o, --only=PATTERN     list and extract only the programs whose names match\n"
           "                         PATTERN (* any characters, ? any one); again for more\n"
           "  -p, --print=NAME       write the program NAME to standard output, and nothing\n"
           "                         else (not to a terminal without --force)\n"
           "  -d, --diff             what changed from the image OLD to the image NEW\n"
           "  -f, --force            with --extract, replace files that are already there;\n"
           "                         with --print, write to a terminal too\n"
           "  -h, --help             print this help\n"
           "  -V, --version          print the version\n"
           "Short options go together as tools take them: -jx out.\n"
           "\n"
           "Exit status: 0 when every image is sound, 1 when any has a problem or differs\n"
           "(with --diff, when the images differ; with --print, when no entry or two have\n"
           "the name), 2 when an image cannot be read, a file cannot be written,\n"
           "standard output is one of the files read, or the command line is wrong.\n";
}

}  // namespace rompack
