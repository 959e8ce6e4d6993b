#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/error.h"

// romdir's command line: what it asks for, and the one table of its options
// and their rules, from which the parser and its checks, the usage and the
// help (help.h) are all made; a test holds the bash completion and the manual
// against it. A new option is a field here and a row in romdir_options.
namespace rompack {

// What romdir's command line asks for.
struct RomdirOptions {
    bool json = false;
    std::optional<std::string> compare;  // the list file to compare with
    std::optional<std::string> extract;  // the folder to extract into
    std::vector<std::string> only;       // patterns of the programs to show and extract
    std::optional<std::string> print;    // the program to write to standard output
    bool diff = false;                   // what changed from the first image to the second
    bool map = false;                    // each image's blocks drawn in place of its table
    std::string color = "auto";          // the map's colours: "auto", "always" or "never"
    std::optional<std::string> plan;     // the list file to plan, and no image
    bool all_problems = false;           // every problem in the text, not the first 20
    bool ignore_case = false;            // --only and --print whatever the letter case
    bool force = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> images;
};

// One option: its long and short names, the name of its value in the help
// ("LIST", or nullptr for none), its help (lines after the first start at the
// same column), whether it may come more than once, and what it sets; then
// the rules of what it goes with, from which the parser's checks, their
// messages and the usage's lines are made.
struct RomdirOption {
    const char* name;
    char letter;
    const char* value;
    const char* help;
    bool again;
    void (*take)(RomdirOptions& options, const char* value);
    // With it nothing else on the line is checked (--help, --version).
    bool alone = false;
    // For an option that is a way of running of its own (--print, --diff):
    // the letters of the only options that go with it, in the usage's
    // order, the images it takes as the usage names them ("OLD NEW", one
    // word an image, "IMAGE..." one or more, "" none; forms of another
    // number after a "|", a usage line each) and as its message says them
    // ("two images, ...").
    const char* goes_only_with = nullptr;
    const char* images = nullptr;
    const char* images_said = nullptr;
    // The letters of the options of which one must come with it ("xp": the
    // --force of --extract or of --print).
    const char* needs_one_of = nullptr;
    // The values it takes, one a word ("auto always never"), or nullptr for
    // any.
    const char* values = nullptr;
};

// Every option, in the order of the help.
inline constexpr RomdirOption romdir_options[] = {
    {"json", 'j', nullptr, "print the listing as one JSON document", false,
     [](RomdirOptions& o, const char*) { o.json = true; }},
    {"compare", 'c', "LIST", "compare each image with the image that LIST gives", false,
     [](RomdirOptions& o, const char* v) { o.compare = v; }},
    {"extract", 'x', "DIR",
     "write each program into DIR as STEM.EXT, and a list\n"
     "file from which rompack writes the image again",
     false, [](RomdirOptions& o, const char* v) { o.extract = v; }},
    {"only", 'o', "PATTERN",
     "list and extract only the programs whose names match\n"
     "PATTERN (* any characters, ? any one), or entry #N;\n"
     "again for more",
     true, [](RomdirOptions& o, const char* v) { o.only.emplace_back(v); }},
    {"print", 'p', "NAME",
     "write the program NAME (or entry #N) to standard\n"
     "output and nothing else; not to a terminal, and not\n"
     "bytes in doubt (its entry damaged, an image unlike\n"
     "the --compare list's), without --force",
     false, [](RomdirOptions& o, const char* v) { o.print = v; }, false, "cfi", "IMAGE",
     "one image"},
    {"ignore-case", 'i', nullptr,
     "match --only's patterns and --print's name whatever\n"
     "the letter case (a to z as A to Z)",
     false, [](RomdirOptions& o, const char*) { o.ignore_case = true; }, false, nullptr, nullptr,
     nullptr, "op"},
    {"diff", 'd', nullptr,
     "what changed from the image OLD to the image NEW;\n"
     "or whether the chips LOW and HIGH hold IMAGE, as its\n"
     "halves or its even and odd bytes",
     false, [](RomdirOptions& o, const char*) { o.diff = true; }, false, "ja",
     "OLD NEW|IMAGE LOW HIGH",
     "two images, the old one and the new one, or an image and the two chips of a pair"},
    {"map", 'm', nullptr,
     "draw each image's 4096-byte blocks in place of its\n"
     "table: whose bytes each holds, zero fill, gaps, the\n"
     "free ones, the directory, and those a problem is about",
     false, [](RomdirOptions& o, const char*) { o.map = true; }},
    {"color", 'C', "WHEN",
     "colour the map: auto (on a terminal, unless\n"
     "NO_COLOR is set), always, or never",
     false, [](RomdirOptions& o, const char* v) { o.color = v; }, false, nullptr, nullptr, nullptr,
     "m", "auto always never"},
    {"plan", 'P', "LIST",
     "check the list file LIST as rompack would, and say\n"
     "what each program takes of the image, whether all\n"
     "fit, and if not, the fewest to leave out; writes\n"
     "nothing (exit status 1 when rompack refuses it)",
     false, [](RomdirOptions& o, const char* v) { o.plan = v; }, false, "j", "",
     "no image, as the list names its programs"},
    {"all-problems", 'a', nullptr, "say every problem of an image, not only the first 20", false,
     [](RomdirOptions& o, const char*) { o.all_problems = true; }},
    {"force", 'f', nullptr,
     "with --extract, replace files that are already there;\n"
     "with --print, write to a terminal too, and write\n"
     "bytes in doubt (exit status 1 all the same)",
     false, [](RomdirOptions& o, const char*) { o.force = true; }, false, nullptr, nullptr, nullptr,
     "xp"},
    {"help", 'h', nullptr, "print this help", false,
     [](RomdirOptions& o, const char*) { o.help = true; }, true},
    {"version", 'V', nullptr, "print the version", false,
     [](RomdirOptions& o, const char*) { o.version = true; }, true},
};

// The forms of the images that a way of running of its own takes, as its
// row names them: "OLD NEW" and "IMAGE LOW HIGH" for "OLD NEW|IMAGE LOW HIGH".
std::vector<std::string> image_forms(const RomdirOption& row);

// The options of a command line (its first word the program's name), read as
// GNU tools read theirs (getopt_long: "--compare LIST" or "--compare=LIST",
// a short form for each, bundled as "-jx out", options anywhere before
// "--"), or why it is not one: an unknown option, an option without its
// value or with a value it does not take, an option given twice (but
// --only), then as the rows' rules say (checked in the table's order): a way
// of running of its own with options other than its own or another number
// of images, an option without one of those it needs, and no image at all.
Expected<RomdirOptions> parse_romdir_args(const std::vector<std::string>& args);

}  // namespace rompack
