/*
 * Builds the usage and help texts of rompack and romdir and returns them as strings; printing is
 * left to the caller. Option names, value words and help come from the two option tables, and mode
 * codes and limits from the table of modes, so those parts follow a change of the tables, while
 * the prose around them is fixed and has to be kept in step by hand. Small helpers spell one
 * option or lay out a whole table, and the public functions join the results. They keep no state,
 * so they can be called in any order.
 */
#include "driver/help.h"

#include <functional>
#include <span>
#include <string_view>

#include "common/invariant.h"
#include "driver/romdir_options.h"
#include "driver/rompack_options.h"
#include "input/config.h"
#include "platform/process.h"

namespace rompack {

namespace {

// Each mode in words, one after another: "A, B or C".
std::string each_mode(const std::string& last_joiner,
                      const std::function<std::string(const Mode&, bool first)>& words) {
    std::string text;
    for (std::size_t k = 0; k < modes.size(); ++k) {
        // The first mode is tested before the last, so a single mode gets no joiner at all; with
        // two, the second gets `last_joiner` and the comma is never used.
        text += k == 0 ? "" : k + 1 == modes.size() ? last_joiner : ", ";
        text += words(modes[k], k == 0);
    }
    return text;
}

// romdir's option `name` as the usage writes it: "--compare LIST".
std::string spelled(std::string_view name) {
    for (const RomdirOption& row : romdir_options) {
        if (row.name == name) {
            return std::string("--") + row.name + (row.value ? std::string(" ") + row.value : "");
        }
    }
    // Reached when no row has that name, as after an option is renamed in the table but not in the
    // usage below. The mismatch shows when the text is built, not when it is compiled.
    invariant_failed("the usage names an option of the table", __FILE__, __LINE__);
}

// The same in brackets, for an option that may be left out.
std::string optional(std::string_view name) {
    return "[" + spelled(name) + "]";
}

// rompack's option `name` as the usage writes it: "--rename ENTRY NAME".
std::string spelled_for_rompack(std::string_view name) {
    for (const RompackOption& row : rompack_options) {
        if (row.name == name) {
            return std::string("--") + row.name + (row.words ? std::string(" ") + row.words : "");
        }
    }
    invariant_failed("the usage names an option of the table", __FILE__, __LINE__);
}

// These two overloads let option_lines read either table, whose rows call the field by different
// names. A null result means that the option takes no value.
const char* option_value(const RomdirOption& row) {
    return row.value;
}

const char* option_value(const RompackOption& row) {
    return row.words;
}

// The help's lines of options, "  -d, --delete ENTRY...  take out ...", each
// help from one column; a line too long for it puts its help below.
template <typename Row>
std::string option_lines(std::span<const Row> rows, const char* joiner) {
    constexpr std::size_t help_column = 25;
    std::string text;
    for (const Row& row : rows) {
        std::string line = std::string("  -") + row.letter + ", --" + row.name;
        if (const char* value = option_value(row)) {
            line += joiner + std::string(value);
        }
        std::string_view help = row.help;
        // A line of exactly 25 characters already goes on its own, as its help would otherwise
        // touch it. "  -d, --delete ENTRY..." has 23, so it is padded with two spaces and the help
        // starts on the same line.
        if (line.size() >= help_column) {
            text += line + "\n";
            line.clear();
        }
        // Help of several lines: each piece is copied with its newline. Clearing `line` afterwards
        // makes the next resize give 25 blanks, so that later pieces stand under the first.
        for (std::size_t end; (end = help.find('\n')) != std::string_view::npos;) {
            line.resize(help_column, ' ');
            text += line;
            text += help.substr(0, end + 1);
            help.remove_prefix(end + 1);
            line.clear();
        }
        // What is left after the last newline, or the whole help when it has none. The table's
        // help texts therefore need no newline at their end; one there would add a line of blanks.
        line.resize(help_column, ' ');
        text += line;
        text += help;
        text += "\n";
    }
    return text;
}

}  // namespace

// Texts are put together as strings, not in a string stream, which would
// swallow memory running out and give a line cut short.
std::string usage_line(std::string_view command) {
    std::string line = "Usage: ";
    line += command;
    line += " [input_file_list]\n";
    return line;
}

std::string rompack_help() {
    const std::string sizes = each_mode(" or ", [](const Mode& mode, bool first) {
        // Only the first mode spells out "programs"; those after it give the bare number, which
        // reads on from the first.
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
           "\n" +
           update_usage() +
           "changes IMAGE without its list, as rompack would write the list that rebuilds\n"
           "it (romdir --extract's), edited: the edits in turn, #N an entry as romdir\n"
           "lists the image.\n" +
           option_lines(std::span<const RompackOption>(rompack_options), " ") +
           "A list file named like an option is reached as ./--help.\n"
           "\n"
           "Exit status: 0 when the image was written (or this help, the version or the\n"
           "usage line printed), 1 when the input is wrong (the message on standard\n"
           "output), 2 when the system failed or --update's command line is wrong (on\n"
           "standard error).\n"
           "A run that fails before the new image is in place leaves the output path as\n"
           "it was (with --update, the image).\n"
           "\n"
           "The manual: " +
           process::manual("rompack") + "; it lists every message.\n";
}

// Also stands inside rompack_help, where the text after it starts a new line and so relies on the
// newline at the end here.
std::string update_usage() {
    return "Usage: rompack " + spelled_for_rompack("update") + " [" +
           spelled_for_rompack("output") + "] EDIT...\n  each EDIT [--put] FILE..., " +
           spelled_for_rompack("delete") + " or " + spelled_for_rompack("rename") + "\n";
}

std::string romdir_usage() {
    // The ordinary way of running is laid out by hand: --force stands within --extract's brackets
    // and --color within --map's, as each is shown only as an addition to the other. A new option
    // of this kind has to be added here, or it appears in the help but not in the usage.
    std::string usage = "Usage: romdir " + optional("json") + " " + optional("all-problems") + " " +
                        optional("compare") + "\n              [" + spelled("extract") + " " +
                        optional("force") + "] " + optional("only") + "...\n              " +
                        optional("ignore-case") + " [" + spelled("map") + " " + optional("color") +
                        "] IMAGE...\n";
    // A line for each way of running of its own, from its row's rules.
    for (const RomdirOption& row : romdir_options) {
        // Null means that the row has no usage line of its own. An empty string is different: it
        // still gives a line, with no other options in front.
        if (row.goes_only_with == nullptr) {
            continue;
        }
        std::string options;
        // The options come in the order of the letters in the row's string, not in the table's
        // order; a letter that no row has adds nothing.
        for (const char* letter = row.goes_only_with; *letter != '\0'; ++letter) {
            for (const RomdirOption& other : romdir_options) {
                if (other.letter == *letter) {
                    options += optional(other.name) + " ";
                }
            }
        }
        // One line for each form, so "A|B" in the row's images gives two. A row with empty images
        // still gives one empty form, and its line then ends at the option without a trailing
        // space.
        for (const std::string& form : image_forms(row)) {
            usage += "       romdir " + options + spelled(row.name) + (form.empty() ? "" : " ") +
                     form + "\n";
        }
    }
    return usage;
}

std::string romdir_help() {
    const std::string sizes = each_mode(" and ", [](const Mode& mode, bool) {
        return std::string(mode.code) + " (" + std::to_string(mode.final_file_size) + " bytes)";
    });
    std::string text = "Lists and checks ROM images of mode " + sizes +
                       ".\n"
                       "IMAGE may be - for standard input; a chip read back, up to 8 MiB,\n"
                       "that holds an image at its start or after erased bytes, or with its\n"
                       "bytes swapped in pairs; or Intel HEX or S-records, up to 32 MiB.\n"
                       "\n";
    // Values are joined with "=" here and with a space in rompack's help; getopt_long, which reads
    // romdir's command line, takes a long option's required value either way.
    text += option_lines(std::span<const RomdirOption>(romdir_options), "=");
    return text +
           "Short options go together as tools take them: -jx out. Quote #N (-p '#2'),\n"
           "which a shell takes for a comment at a word's start.\n"
           "\n"
           "Exit status: 0 when every image is sound, 1 when any has a problem or differs\n"
           "(with --diff, when the files do not hold the same image, or the chips do not\n"
           "hold it in the order given; with --print, when no entry or two have the\n"
           "name, or its bytes are in doubt, written or not; with --plan, when rompack\n"
           "refuses the list), 2 when an image or a list cannot be read, a file cannot\n"
           "be written, standard output is one of the files read, or the command line\n"
           "is wrong.\n";
}

}  // namespace rompack
