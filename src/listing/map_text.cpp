#include "listing/map_text.h"

#include <algorithm>
#include <array>
#include <map>

#include "common/printable.h"
#include "inspect/report_text.h"
#include "listing/listing_text.h"

namespace rompack::inspect {

namespace {

constexpr std::size_t group_blocks = 8;
constexpr int letters = 26;

// Each program's letter (0 for A), in the order in which the map first
// meets its blocks; a program with no block of its own has none.
std::map<int, int> letters_of(const std::vector<MapBlock>& blocks) {
    std::map<int, int> letter_of;
    for (const MapBlock& block : blocks) {
        if (block.entry != 0 && !letter_of.contains(block.entry)) {
            const int next = static_cast<int>(letter_of.size());
            letter_of[block.entry] = next % letters;
        }
    }
    return letter_of;
}

// The character and the escape sequence's parameters of the kinds that
// are no program's, in the order of BlockKind from the gap on: gaps in red,
// free blocks dim, the directory bold.
struct KindLook {
    char character;
    const char* style;
};
constexpr std::array<KindLook, 3> unowned_looks{{{'-', "31"}, {'.', "2"}, {'#', "1"}}};

const KindLook& unowned_look(BlockKind kind) {
    return unowned_looks[static_cast<std::size_t>(kind) - static_cast<std::size_t>(BlockKind::gap)];
}

bool owned(const MapBlock& block) {
    return block.kind == BlockKind::program || block.kind == BlockKind::fill;
}

char character_of(const MapBlock& block, const std::map<int, int>& letter_of) {
    if (!owned(block)) {
        return unowned_look(block.kind).character;
    }
    const char first = block.kind == BlockKind::program ? 'A' : 'a';
    return static_cast<char>(first + letter_of.at(block.entry));
}

// The escape sequence's parameters for a block: programs in turn on five
// backgrounds (their zero fill in the same colour, unfilled), and a block a
// problem is about white on red.
std::string style_of(const MapBlock& block, const std::map<int, int>& letter_of) {
    constexpr std::array<const char*, 5> backgrounds{"97;44", "30;42", "97;45", "30;46", "30;43"};
    constexpr std::array<const char*, 5> foregrounds{"34", "32", "35", "36", "33"};
    if (block.problem) {
        return "1;97;41";
    }
    if (!owned(block)) {
        return unowned_look(block.kind).style;
    }
    const auto turn = static_cast<std::size_t>(letter_of.at(block.entry)) % backgrounds.size();
    return block.kind == BlockKind::program ? backgrounds[turn] : foregrounds[turn];
}

// Text in a style, or as it is without colour.
std::string styled(const std::string& text, const std::string& style, bool colour) {
    return colour && !text.empty() ? "\x1b[" + style + "m" + text + "\x1b[0m" : text;
}

// One row of the map from block `first`, and the row of its problems' marks.
std::string map_row(const std::vector<MapBlock>& blocks, std::size_t first,
                    const std::map<int, int>& letter_of, bool colour) {
    const std::size_t end = std::min(blocks.size(), first + map_row_blocks);
    std::string number = std::to_string(first + 1);
    std::string row = std::string(5 - std::min<std::size_t>(5, number.size()), ' ') + number + "  ";
    std::string marks(row.size(), ' ');
    bool any_problem = false;
    // Runs of one style, each between its escape sequences.
    std::string run;
    std::string run_style;
    for (std::size_t b = first; b < end; ++b) {
        const std::string style = style_of(blocks[b], letter_of);
        const bool group_start = b > first && (b - first) % group_blocks == 0;
        if (group_start || style != run_style) {
            row += styled(run, run_style, colour);
            run.clear();
            run_style = style;
        }
        if (group_start) {
            row += ' ';
            marks += ' ';
        }
        run += character_of(blocks[b], letter_of);
        marks += blocks[b].problem ? '^' : ' ';
        any_problem = any_problem || blocks[b].problem;
    }
    row += styled(run, run_style, colour) + "\n";
    if (any_problem) {
        marks.erase(marks.find_last_not_of(' ') + 1);
        const std::size_t at = marks.find('^');
        row += marks.substr(0, at) + styled(marks.substr(at), "1;31", colour) + "\n";
    }
    return row;
}

// "block 3", "blocks 1-2", "blocks 7-9, 1 of them zero fill".
std::string blocks_owned(const std::vector<MapBlock>& blocks, int entry) {
    std::size_t first = blocks.size();
    std::size_t last = 0;
    std::size_t fill = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        if (blocks[b].entry == entry) {
            first = std::min(first, b);
            last = b;
            fill += blocks[b].kind == BlockKind::fill ? 1 : 0;
        }
    }
    std::string text = first == last
                           ? "block " + std::to_string(first + 1)
                           : "blocks " + std::to_string(first + 1) + "-" + std::to_string(last + 1);
    if (fill > 0 && first != last) {
        text += ", " + std::to_string(fill) + " of them zero fill";
    } else if (fill > 0) {
        text += ", zero fill";
    }
    return text;
}

// A line for each program in the order of their offsets: those with blocks,
// then those without.
std::string legend(const std::vector<MapBlock>& blocks, const ImageReport& report,
                   const std::map<int, int>& letter_of, bool colour) {
    std::size_t name_width = 12;
    for (const ProgramEntry& program : report.programs) {
        name_width = std::max(name_width, printable(program.name).size());
    }
    std::vector<const ProgramEntry*> order = by_offset(report.programs);
    std::stable_partition(order.begin(), order.end(), [&](const ProgramEntry* program) {
        return letter_of.contains(program->index);
    });
    std::string text;
    for (const ProgramEntry* program : order) {
        std::string entry = "#" + std::to_string(program->index);
        entry.resize(std::max<std::size_t>(entry.size(), 4), ' ');
        std::string name = printable(program->name);
        name.resize(name_width, ' ');
        std::string mark = " ";
        std::string where;
        const auto first = std::find_if(blocks.begin(), blocks.end(), [&](const MapBlock& block) {
            return block.entry == program->index;
        });
        if (first != blocks.end()) {
            // As its first block shows it, its problem aside.
            MapBlock own = *first;
            own.problem = false;
            mark = styled(std::string(1, character_of(own, letter_of)), style_of(own, letter_of),
                          colour);
            where = blocks_owned(blocks, program->index);
        } else {
            where = program->offset >= report.size ? "no block: it starts past the image's end"
                                                   : "no block of its own";
        }
        text += "  " + mark + "  " + entry + " " + name + "  " + where + "\n";
    }
    return text;
}

// "key: A-C a program's bytes, a-c its zero fill alone, . free, # the
// directory", of the characters the map has.
std::string key(const std::vector<MapBlock>& blocks, const std::map<int, int>& letter_of) {
    const auto has = [&](BlockKind kind) {
        return std::any_of(blocks.begin(), blocks.end(),
                           [&](const MapBlock& block) { return block.kind == kind; });
    };
    int highest = 0;
    for (const auto& [entry, letter] : letter_of) {
        highest = std::max(highest, letter);
    }
    const auto span = [&](char from) {
        return highest == 0 ? std::string(1, from)
                            : std::string(1, from) + "-" + static_cast<char>(from + highest);
    };
    std::vector<std::string> parts;
    const auto add = [&](std::string shown, BlockKind kind) {
        parts.push_back(std::move(shown) + " " + kind_words(kind));
    };
    if (has(BlockKind::program)) {
        add(span('A'), BlockKind::program);
    }
    if (has(BlockKind::fill)) {
        add(span('a'), BlockKind::fill);
    }
    for (const BlockKind kind : {BlockKind::gap, BlockKind::free}) {
        if (has(kind)) {
            add(std::string(1, unowned_look(kind).character), kind);
        }
    }
    add("#", BlockKind::directory);
    if (std::any_of(blocks.begin(), blocks.end(), [](const MapBlock& b) { return b.problem; })) {
        parts.emplace_back("^ a problem is about it");
    }
    std::string text = "  key:";
    std::size_t width = text.size();
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::string part = " " + parts[k] + (k + 1 < parts.size() ? "," : "");
        if (width + part.size() > 78) {
            text += "\n      ";
            width = 6;
        }
        text += part;
        width += part.size();
    }
    return text + "\n";
}

}  // namespace

std::string map_characters(const std::vector<MapBlock>& blocks) {
    const std::map<int, int> letter_of = letters_of(blocks);
    std::string characters;
    for (const MapBlock& block : blocks) {
        characters += character_of(block, letter_of);
    }
    return characters;
}

std::string text_map(const ImageListing& listing, bool colour, bool all_problems) {
    if (listing.failure) {
        return "";
    }
    const ImageReport& report = listing.inspection.report;
    const std::vector<MapBlock>& blocks = listing.inspection.blocks;
    std::string text = listing.path + ": " + header_line(report) + "\n";
    if (!blocks.empty()) {
        const std::map<int, int> letter_of = letters_of(blocks);
        for (std::size_t first = 0; first < blocks.size(); first += map_row_blocks) {
            text += map_row(blocks, first, letter_of, colour);
        }
        text += legend(blocks, report, letter_of, colour) + key(blocks, letter_of);
    }
    // What the listing says after its table, but its warnings of names
    // alike: the map is of blocks, whatever they are named.
    return text + lines_after_the_table(listing, all_problems, false);
}

}  // namespace rompack::inspect
