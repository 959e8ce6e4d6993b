/*
 * Turns an image's finished inspection into text or JSON, changing nothing in it. The text side
 * builds strings: a header line, a table and a prefixed line for a message. The JSON side builds
 * most of an object as a string but sends the comparison straight to the output, piece by piece.
 * Both sides pick the programs through shown_programs; JSON text is escaped by escape_json, names
 * in the table by printable. A JSON document needs write_json_item for its operands in turn, the
 * first with `first` true, then write_json_end once.
 */
#include "inspect/listing.h"

#include <algorithm>
#include <array>

#include "common/utf8.h"
#include "inspect/compare.h"

namespace rompack::inspect {

namespace {

// Starts from all three digits and blanks those whose flag is false, so the position of a digit
// never moves: flags true, false, true give "2-9".
std::string flags_of(const ProgramEntry& program) {
    std::string flags = "289";
    for (std::size_t k = 0; k < flags.size(); ++k) {
        if (!program.flags[k]) {
            flags[k] = '-';
        }
    }
    return flags;
}

// The report's problems come before the extraction's. text_listing does not use this, as it puts
// other lines between the two groups.
std::vector<std::string> all_problems(const ImageListing& listing) {
    std::vector<std::string> problems = listing.inspection.report.problems;
    if (listing.extraction) {
        problems.insert(problems.end(), listing.extraction->problems.begin(),
                        listing.extraction->problems.end());
    }
    return problems;
}

std::string written_sentence(const WrittenFile& file) {
    // Programs count their entries from 1, which leaves 0 to mark the list file.
    if (file.entry == 0) {
        return "wrote " + file.path + ", the list that rebuilds this image";
    }
    return "wrote " + file.path + ", " + byte_count(file.length);
}

// True when the listing shows the program at `k`: a pattern chose it, or
// there were none.
bool shown(const ImageListing& listing, std::size_t k) {
    // The empty test must come first: without patterns there is no element `k` to read.
    return listing.inspection.chosen.empty() || listing.inspection.chosen[k];
}

// The programs that the listing shows.
std::vector<ProgramEntry> shown_programs(const ImageListing& listing) {
    std::vector<ProgramEntry> programs;
    for (std::size_t k = 0; k < listing.inspection.report.programs.size(); ++k) {
        if (shown(listing, k)) {
            programs.push_back(listing.inspection.report.programs[k]);
        }
    }
    return programs;
}

// The table of programs with aligned columns, a heading first; "" for none.
std::string program_table(const std::vector<ProgramEntry>& programs) {
    if (programs.empty()) {
        return "";
    }
    using Row = std::array<std::string, 8>;
    // The heading is a row like the others, so its labels also count towards the column widths.
    std::vector<Row> rows{
        {"#", "name", "sector", "offset", "clusters", "remainder", "length", "flags"}};
    for (const ProgramEntry& program : programs) {
        // printable leaves one ASCII character per byte, so size() is also the width on the screen
        // and the columns stay aligned.
        rows.push_back({std::to_string(program.index), printable(program.name),
                        std::to_string(program.start_sector), hex(program.offset, 6),
                        std::to_string(program.num_cluster), std::to_string(program.num_remainder),
                        std::to_string(program.recorded_length), flags_of(program)});
    }
    std::array<std::size_t, 8> widths{};
    for (const Row& row : rows) {
        for (std::size_t c = 0; c < widths.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    std::string table;
    for (const Row& row : rows) {
        std::string line = " ";
        for (std::size_t c = 0; c < widths.size(); ++c) {
            // The name and the flags read from the left, numbers from the right.
            const bool left = c == 1 || c == 7;
            // The widths are the maximum over these same rows, so this subtraction cannot wrap
            // below zero.
            const std::string pad(widths[c] - row[c].size(), ' ');
            line += "  " + (left ? row[c] + pad : pad + row[c]);
        }
        // The last column is padded on the right: "28-" under "flags" gets two spaces, which are
        // cut here.
        line.erase(line.find_last_not_of(' ') + 1);
        table += line + "\n";
    }
    return table;
}

// The name goes in as its raw bytes through json_string, not through printable, so a reader of the
// JSON gets well-formed UTF-8 names unchanged. The flags have the same order as in flags_of.
std::string json_program(const ProgramEntry& p) {
    return "{\"index\": " + std::to_string(p.index) + ", \"name\": " + json_string(p.name) +
           ", \"start_sector\": " + std::to_string(p.start_sector) +
           ", \"offset\": " + std::to_string(p.offset) +
           ", \"num_cluster\": " + std::to_string(p.num_cluster) +
           ", \"num_remainder\": " + std::to_string(p.num_remainder) +
           ", \"length\": " + std::to_string(p.recorded_length) +
           ", \"flags\": {\"byte2\": " + (p.flags[0] ? "true" : "false") +
           ", \"byte8\": " + (p.flags[1] ? "true" : "false") +
           ", \"byte9\": " + (p.flags[2] ? "true" : "false") + "}}";
}

void write_json_comparison(Output& out, const Comparison& c) {
    out << "{\"list\": " << json_string(c.list)
        << ", \"identical\": " << (c.identical ? "true" : "false");
    // One case at most adds fields: the list's failure outranks a size difference, which outranks
    // an offset. An identical image matches none and gets just the first two fields.
    if (c.failure) {
        // The list's message can be as long as the list: written as it is escaped.
        out << ", \"error\": ";
        write_json_string(out, c.failure->message);
    } else if (!c.sizes.empty()) {
        out << ", \"sizes\": " << json_string(c.sizes);
    } else if (!c.identical) {
        out << ", \"offset\": " << std::to_string(c.offset)
            << ", \"where\": " << json_string(c.where);
    }
    out << "}";
}

// The members of an extraction: the programs written, the list, the failures.
std::string json_extraction(const Extraction& extraction) {
    std::string written;
    // An unquoted null stays when no list file was written; a path replaces it as a quoted string.
    std::string list = "null";
    for (const WrittenFile& file : extraction.written) {
        if (file.entry == 0) {
            list = json_string(file.path);
            continue;
        }
        // The std::string is needed here: without it, two plain character pointers would be added,
        // which does not compile.
        written += (written.empty() ? "" : ", ") + std::string("{\"entry\": ") +
                   std::to_string(file.entry) + ", \"path\": " + json_string(file.path) +
                   ", \"length\": " + std::to_string(file.length) + "}";
    }
    return "\"extracted\": [" + written + "], \"list\": " + list + ", \"failures\": [" +
           json_items(extraction.failures) + "]";
}

// One image's object, between its braces, up to its comparison.
std::string json_image(const ImageListing& listing) {
    std::string out = "\"path\": " + json_string(listing.path);
    // An operand that could not be read has no report to show, so its object ends after the error.
    if (listing.failure) {
        return out + ", \"error\": " + json_string(listing.failure->message);
    }
    const ImageReport& report = listing.inspection.report;
    out += ", \"size\": " + (report.size_exact ? std::to_string(report.size) : "null");
    out +=
        ", \"mode\": " + (report.modus.empty() ? std::string("null") : json_string(report.modus));
    out += ", \"crc32\": " +
           (report.whole ? "\"" + hex(report.crc32, 8, false) + "\"" : std::string("null"));
    // This counts all programs of the image, even when patterns leave fewer in the "programs"
    // array below.
    out += ", \"entries_used\": " + std::to_string(report.programs.size());
    out += ", \"entries_total\": " + std::to_string(report.entries_total);
    out += ", \"blocks_free\": " + std::to_string(report.blocks_free);
    out += ", \"blocks_total\": " + std::to_string(report.blocks_total);
    out += ",\n   \"programs\": [";
    const std::vector<ProgramEntry> programs = shown_programs(listing);
    for (std::size_t k = 0; k < programs.size(); ++k) {
        out += (k == 0 ? "\n    " : ",\n    ") + json_program(programs[k]);
    }
    // With no program shown the brackets close on the same line, as "[]".
    out += programs.empty() ? "]" : "\n   ]";
    out += ",\n   \"problems\": [" + json_items(all_problems(listing)) + "]";
    out += ", \"warnings\": [" + json_items(listing.inspection.warnings) + "]";
    return out;
}

// One image's object, between its braces, written to `out`.
void write_json_image(Output& out, const ImageListing& listing) {
    out << json_image(listing);
    // The error was the last member; the caller adds the closing brace in either case.
    if (listing.failure) {
        return;
    }
    if (listing.inspection.comparison) {
        out << ",\n   \"comparison\": ";
        write_json_comparison(out, *listing.inspection.comparison);
    }
    if (listing.extraction) {
        out << ",\n   " << json_extraction(*listing.extraction);
    }
}

}  // namespace

std::string header_line(const ImageReport& report) {
    // Without all the bytes there is no CRC-32 to show. An inexact size of 70000 reads "more than
    // 70000 bytes, no mode".
    if (!report.whole) {
        return (report.size_exact ? "" : "more than ") + byte_count(report.size) + ", no mode";
    }
    if (report.modus.empty()) {
        return byte_count(report.size) + ", no mode, CRC-32 " + hex(report.crc32, 8, false);
    }
    // The CRC-32 is padded to eight digits, so 0x1a2b shows as 00001a2b.
    return "mode " + report.modus + ", " + std::to_string(report.size) + " bytes, CRC-32 " +
           hex(report.crc32, 8, false) + ", " + std::to_string(report.programs.size()) + "/" +
           std::to_string(report.entries_total) + " entries used, " +
           std::to_string(report.blocks_free) + "/" + std::to_string(report.blocks_total) +
           " blocks free";
}

std::string text_listing(const ImageListing& listing) {
    // The message of an unreadable operand comes from problem_lines instead. The same holds for an
    // extraction's `failures`, which this text leaves out.
    if (listing.failure) {
        return "";
    }
    std::string text = listing.path + ": " + header_line(listing.inspection.report) + "\n" +
                       program_table(shown_programs(listing));
    for (const std::string& problem : listing.inspection.report.problems) {
        text += listing.path + ": " + problem + "\n";
    }
    for (const std::string& warning : listing.inspection.warnings) {
        text += listing.path + ": warning: " + warning + "\n";
    }
    if (listing.extraction) {
        for (const WrittenFile& file : listing.extraction->written) {
            text += listing.path + ": " + written_sentence(file) + "\n";
        }
        for (const std::string& problem : listing.extraction->problems) {
            text += listing.path + ": " + problem + "\n";
        }
    }
    // An identical image gets its line here too, while problem_lines reports a comparison just
    // when it is not identical.
    if (listing.inspection.comparison) {
        text += listing.path + ": " + comparison_line(*listing.inspection.comparison) + "\n";
    }
    return text;
}

std::vector<std::string> problem_lines(const ImageListing& listing) {
    std::vector<std::string> lines;
    if (listing.failure) {
        lines.push_back("romdir: " + listing.path + ": " + listing.failure->message);
        return lines;
    }
    if (listing.extraction) {
        for (const std::string& failure : listing.extraction->failures) {
            // The failure's own text already names the file, so the image's path is not put before
            // it.
            lines.push_back("romdir: " + failure);
        }
    }
    for (const std::string& problem : all_problems(listing)) {
        lines.push_back(listing.path + ": " + problem);
    }
    const std::optional<Comparison>& comparison = listing.inspection.comparison;
    if (comparison && !comparison->identical) {
        lines.push_back(listing.path + ": " + comparison_line(*comparison));
    }
    return lines;
}

namespace {

// Escapes `text` into `out` as a JSON string's contents, calling `flush`
// whenever `out` has grown past a piece, so that a long text need not be
// held twice.
template <typename Flush>
void escape_json(std::string_view text, std::string& out, Flush flush) {
    // The size is tested after each step, and a step adds at most six bytes, so `out` reaches at
    // most 65541 bytes when `flush` empties it.
    constexpr std::size_t piece = 64 * 1024;
    for (std::size_t at = 0; at < text.size();) {
        // Where char is signed, a byte from 0x80 up would be negative and pass for a control
        // character below.
        const auto b = static_cast<unsigned char>(text[at]);
        if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
            ++at;
        } else if (b < 0x20 || b == 0x7F) {
            out += "\\u00" + hex(b, 2, false);
            ++at;
        } else if (b < 0x80) {
            out += static_cast<char>(b);
            ++at;
        } else {
            // Pass a well-formed UTF-8 sequence through; anything else is U+FFFD.
            const Decoded decoded = decode_utf8_at(text, at);
            if (decoded.length > 0) {
                out.append(text.substr(at, decoded.length));
                at += decoded.length;
            } else {
                out += "\xEF\xBF\xBD";
                // Moving on by one byte gives each bad byte its own U+FFFD and lets decoding
                // resume at the next one.
                ++at;
            }
        }
        if (out.size() >= piece) {
            flush(out);
        }
    }
}

}  // namespace

std::string json_items(const std::vector<std::string>& texts) {
    std::string items;
    for (const std::string& text : texts) {
        // An item has at least its two quotes, so `items` is empty only before the first, even
        // when a text is "".
        items += (items.empty() ? "" : ", ") + json_string(text);
    }
    return items;
}

std::string json_string(std::string_view text) {
    std::string out = "\"";
    // The flush does nothing, so the whole escaped text gathers in `out`.
    escape_json(text, out, [](std::string&) {});
    return out + "\"";
}

void write_json_string(Output& out, std::string_view text) {
    std::string escaped = "\"";
    escape_json(text, escaped, [&](std::string& done) {
        out << done;
        // Without this the next flush would write the same bytes again.
        done.clear();
    });
    // What remains below a full piece is written here; for a short text that is everything.
    out << escaped << "\"";
}

void write_json_item(Output& out, const ImageListing& listing, bool first) {
    // The comma goes before an item, so a caller need not know which operand is the last.
    out << (first ? "[\n  {" : ",\n  {");
    write_json_image(out, listing);
    out << "}";
}

void write_json_end(Output& out, bool any) {
    // With no item the opening bracket was never written, so both are written here. `any` must
    // therefore say whether write_json_item was called.
    out << (any ? "\n]\n" : "[]\n");
}

std::string json_listing(const std::vector<ImageListing>& listings) {
    StringOutput out;
    for (std::size_t k = 0; k < listings.size(); ++k) {
        write_json_item(out, listings[k], k == 0);
    }
    write_json_end(out, !listings.empty());
    return out.str();
}

}  // namespace rompack::inspect
