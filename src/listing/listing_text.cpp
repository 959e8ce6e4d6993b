#include "inspect/listing.h"

#include <algorithm>
#include <array>

#include "common/utf8.h"
#include "inspect/compare.h"
#include "inspect/map_text.h"

namespace rompack::inspect {

namespace {

constexpr std::size_t shown_problems = 20;

std::string flags_of(const ProgramEntry& program) {
    std::string flags = "289";
    for (std::size_t k = 0; k < flags.size(); ++k) {
        if (!program.flags[k]) {
            flags[k] = '-';
        }
    }
    return flags;
}

std::vector<std::string> all_problems(const ImageListing& listing) {
    std::vector<std::string> problems = listing.inspection.report.problems;
    problems.insert(problems.end(), listing.inspection.unmatched.begin(),
                    listing.inspection.unmatched.end());
    if (listing.extraction) {
        problems.insert(problems.end(), listing.extraction->problems.begin(),
                        listing.extraction->problems.end());
    }
    return problems;
}

std::string written_sentence(const WrittenFile& file) {
    if (file.entry == 0) {
        return "wrote " + file.path + ", the list that rebuilds this image";
    }
    return "wrote " + file.path + ", " + byte_count(file.length);
}

// True when the listing shows the program at `k`: a pattern chose it, or
// there were none.
bool shown(const ImageListing& listing, std::size_t k) {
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
    std::vector<Row> rows{
        {"#", "name", "sector", "offset", "clusters", "remainder", "length", "flags"}};
    for (const ProgramEntry& program : programs) {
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
            const std::string pad(widths[c] - row[c].size(), ' ');
            line += "  " + (left ? row[c] + pad : pad + row[c]);
        }
        line.erase(line.find_last_not_of(' ') + 1);
        table += line + "\n";
    }
    return table;
}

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
    std::string list = "null";
    for (const WrittenFile& file : extraction.written) {
        if (file.entry == 0) {
            list = json_string(file.path);
            continue;
        }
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
    if (listing.failure) {
        return out + ", \"error\": " + json_string(listing.failure->message);
    }
    const ImageReport& report = listing.inspection.report;
    out += ", " + json_report_fields(report);
    out += ",\n   \"programs\": [";
    const std::vector<ProgramEntry> programs = shown_programs(listing);
    for (std::size_t k = 0; k < programs.size(); ++k) {
        out += (k == 0 ? "\n    " : ",\n    ") + json_program(programs[k]);
    }
    out += programs.empty() ? "]" : "\n   ]";
    out += ",\n   \"problems\": [" + json_items(all_problems(listing)) + "]";
    out += ", \"warnings\": [" + json_items(listing.inspection.warnings) + "]";
    return out;
}

// One image's object, between its braces, written to `out`.
void write_json_image(Output& out, const ImageListing& listing) {
    out << json_image(listing);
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

std::string json_report_fields(const ImageReport& report) {
    constexpr std::array<const char*, 4> kinds{"image", "erased", "all_zero", "no_image"};
    const bool image = report.kind == FileKind::image;
    const auto number_or_null = [&](auto n) { return image ? std::to_string(n) : "null"; };
    std::string out =
        std::string("\"kind\": \"") + kinds[static_cast<std::size_t>(report.kind)] +
        "\", \"size\": " + (report.size_exact ? std::to_string(report.size) : std::string("null"));
    out += ", \"mode\": " + (image ? json_string(report.modus) : std::string("null"));
    out += ", \"crc32\": " +
           (report.whole ? "\"" + hex(report.crc32, 8, false) + "\"" : std::string("null"));
    out += ", \"read_back\": ";
    if (report.read_back) {
        const ReadBack& read_back = *report.read_back;
        constexpr std::array<const char*, 3> rests{"erased", "repeats", "other"};
        out += "{\"image_size\": " + std::to_string(read_back.image_size) + ", \"crc32\": \"" +
               hex(read_back.image_crc32, 8, false) + "\", \"rest\": \"" +
               rests[static_cast<std::size_t>(read_back.rest)] + "\", \"departs\": " +
               (read_back.rest == ReadBack::Rest::other ? std::to_string(read_back.departs)
                                                        : std::string("null")) +
               "}";
    } else {
        out += "null";
    }
    out += ", \"entries_used\": " + number_or_null(report.programs.size());
    out += ", \"entries_total\": " + number_or_null(report.entries_total);
    out += ", \"blocks_free\": " + number_or_null(report.blocks_free);
    out += ", \"blocks_total\": " + number_or_null(report.blocks_total);
    return out;
}

std::string header_line(const ImageReport& report) {
    const std::string crc = "CRC-32 " + hex(report.crc32, 8, false);
    if (report.kind == FileKind::erased || report.kind == FileKind::all_zero) {
        // "erased (every byte is 0xFF)", after the problem's "no image: ".
        const std::string& problem = report.problems.front();
        return problem.substr(problem.find(": ") + 2) + ", " + byte_count(report.size) + ", " + crc;
    }
    if (report.kind == FileKind::no_image) {
        // Its size, unless that is the reason.
        const std::string& reason = report.problems.front();
        const bool by_size = reason.find("size is ") != std::string::npos;
        return reason + (!report.whole ? ""
                         : by_size     ? "; " + crc
                                       : "; " + byte_count(report.size) + ", " + crc);
    }
    const std::string entries = std::to_string(report.programs.size()) + "/" +
                                std::to_string(report.entries_total) + " entries used, " +
                                std::to_string(report.blocks_free) + "/" +
                                std::to_string(report.blocks_total) + " blocks free";
    const std::size_t own = report.problems.size() - (rest_departs(report) ? 1 : 0);
    const std::string image = report.modus + " image" +
                              (own == 0 ? ", sound," : " with " + count_of(own, "problem") + ",");
    if (!report.read_back) {
        return image + " " + byte_count(report.size) + ", " + crc + ", " + entries;
    }
    const ReadBack& read_back = *report.read_back;
    return image + " in the first " + byte_count(read_back.image_size) + " (CRC-32 " +
           hex(read_back.image_crc32, 8, false) + "); the rest, " +
           byte_count(report.size - read_back.image_size) + ", " + rest_words(read_back) + "; " +
           entries;
}

std::string rest_words(const ReadBack& read_back) {
    switch (read_back.rest) {
        case ReadBack::Rest::erased:
            return "is erased";
        case ReadBack::Rest::mirror:
            return "repeats it";
        case ReadBack::Rest::other:
            break;
    }
    return "is neither erased nor a repeat of it from offset " + hex(read_back.departs, 5);
}

std::string problem_text(std::string_view path, const ImageReport& report, bool all_problems) {
    // What is no image is said by its first line alone; an image's problems
    // are said as far as a screen holds them.
    const std::size_t problems = report.kind == FileKind::image ? report.problems.size() : 0;
    const std::size_t shown = all_problems ? problems : std::min(problems, shown_problems);
    std::string text;
    for (std::size_t k = 0; k < shown; ++k) {
        text += std::string(path) + ": " + report.problems[k] + "\n";
    }
    if (shown < problems) {
        text += std::string(path) + ": " + count_of(problems - shown, "more problem") +
                ", which --all-problems shows\n";
    }
    return text;
}

std::string text_listing(const ImageListing& listing, bool all_problems) {
    if (listing.failure) {
        return "";
    }
    const ImageReport& report = listing.inspection.report;
    std::string text =
        listing.path + ": " + header_line(report) + "\n" + program_table(shown_programs(listing));
    text += problem_text(listing.path, report, all_problems);
    for (const std::string& problem : listing.inspection.unmatched) {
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
    constexpr std::size_t piece = 64 * 1024;
    for (std::size_t at = 0; at < text.size();) {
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
        items += (items.empty() ? "" : ", ") + json_string(text);
    }
    return items;
}

std::string json_string(std::string_view text) {
    std::string out = "\"";
    escape_json(text, out, [](std::string&) {});
    return out + "\"";
}

void write_json_string(Output& out, std::string_view text) {
    std::string escaped = "\"";
    escape_json(text, escaped, [&](std::string& done) {
        out << done;
        done.clear();
    });
    out << escaped << "\"";
}

void write_json_item(Output& out, const ImageListing& listing, bool first, bool with_map) {
    out << (first ? "[\n  {" : ",\n  {");
    write_json_image(out, listing);
    if (with_map && !listing.failure) {
        out << ",\n   \"map\": " << json_map(listing.inspection.blocks);
    }
    out << "}";
}

void write_json_end(Output& out, bool any) {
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
