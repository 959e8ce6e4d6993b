#pragma once

#include <string>
#include <vector>

#include "common/error.h"
#include "update/update.h"

// rompack's command line beyond its list file: the one table of its options,
// from which the parser of --update, the usage and the help (help.h) are
// made; a test holds the bash completion and the manual against it.
namespace rompack {

// One option: its long and short names, the words it takes as the help
// names them ("ENTRY...", one or more up to the next option; nullptr for
// none), and its help (lines after the first start at the same column).
struct RompackOption {
    const char* name;
    char letter;
    const char* words;
    const char* help;
};

// Every option, in the order of the help: --update first, whose form the
// next four belong to, then the two that stand alone.
inline constexpr RompackOption rompack_options[] = {
    {"update", 'u', "IMAGE",
     "the image to change in place; a read-back, HEX or\n"
     "S-records, or - for standard input, only with --output"},
    {"put", 'p', "FILE...",
     "put each FILE in place of the entry of its name, or\n"
     "after the others (words after IMAGE are FILEs too)"},
    {"delete", 'd', "ENTRY...", "take out each entry, by its name or its number (#N)"},
    {"rename", 'r', "ENTRY NAME", "give the entry the name NAME"},
    {"output", 'o', "NEW",
     "write the new image to NEW, in the mode its name\n"
     "begins with, and leave IMAGE as it is (a read-back too)"},
    {"help", 'h', nullptr, "print this help"},
    {"version", 'V', nullptr, "print the version"},
};

// The request of a command line that begins with --update (its first word
// the program's name, the second "--update", "-u" or "--update=IMAGE"), or
// why it is not one: an unknown option, --put or --delete without a word
// after it, --rename without two, --output twice or without its word, no
// image, no edit, standard input to be changed in place. Words that are no
// option are files to put, or after --delete entries to take out, up to the
// next option; after "--" every word is one.
Expected<UpdateRequest> parse_update_args(const std::vector<std::string>& args);

// True when the command line is of --update's form: its second word is it.
bool asks_for_update(const std::vector<std::string>& args);

}  // namespace rompack
