#include "inspect/listing.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "common/utf8.h"

namespace rompack::inspect {

namespace {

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
    std::vector<std::string> problems = listing.report.problems;
    if (listing.extraction) {
        problems.insert(problems.end(), listing.extraction->problems.begin(),
                        listing.extraction->problems.end());
    }
    return problems;
}

std::string comparison_sentence(const Comparison& comparison) {
    if (comparison.identical) {
        return "identical to the image of " + comparison.list;
    }
    if (!comparison.sizes.empty()) {
        return "differs from the image of " + comparison.list + ": " + comparison.sizes;
    }
    return "differs from the image of " + comparison.list + " at offset " +
           hex(comparison.offset, 5) + ", in " + comparison.where;
}

std::string written_sentence(const WrittenFile& file) {
    if (file.entry == 0) {
        return "wrote " + file.path + ", the list that rebuilds this image";
    }
    return "wrote " + file.path + ", " + std::to_string(file.length) + " bytes";
}

}  // namespace

std::string text_listing(const ImageListing& listing) {
    if (listing.error) {
        return "";
    }
    const ImageReport& report = listing.report;
    std::string text = listing.path + ": ";
    if (!report.whole) {
        text += (report.size_exact ? "" : "more than ") + std::to_string(report.size) +
                " bytes, no mode\n";
    } else if (report.modus.empty()) {
        text += std::to_string(report.size) + " bytes, no mode, CRC-32 " +
                hex(report.crc32, 8, false) + "\n";
    } else {
        text += "mode " + report.modus + ", " + std::to_string(report.size) + " bytes, CRC-32 " +
                hex(report.crc32, 8, false) + ", " + std::to_string(report.programs.size()) + "/" +
                std::to_string(report.entries_total) + " entries used, " +
                std::to_string(report.blocks_free) + "/" + std::to_string(report.blocks_total) +
                " blocks free\n";
    }

    if (!report.programs.empty()) {
        using Row = std::array<std::string, 9>;
        std::vector<Row> rows{
            {"#", "name", "sector", "offset", "clusters", "remainder", "length", "flags", ""}};
        for (const ProgramEntry& program : report.programs) {
            rows.push_back({std::to_string(program.index), printable(program.name),
                            std::to_string(program.start_sector), hex(program.offset, 6),
                            std::to_string(program.num_cluster),
                            std::to_string(program.num_remainder),
                            std::to_string(program.recorded_length), flags_of(program), ""});
        }
        std::array<std::size_t, 8> widths{};
        for (const Row& row : rows) {
            for (std::size_t c = 0; c < widths.size(); ++c) {
                widths[c] = std::max(widths[c], row[c].size());
            }
        }
        for (const Row& row : rows) {
            std::string line = " ";
            for (std::size_t c = 0; c < widths.size(); ++c) {
                // The name and the flags read from the left, numbers from the right.
                const bool left = c == 1 || c == 7;
                const std::string pad(widths[c] - row[c].size(), ' ');
                line += "  " + (left ? row[c] + pad : pad + row[c]);
            }
            line.erase(line.find_last_not_of(' ') + 1);
            text += line + "\n";
        }
    }
    for (const std::string& problem : listing.report.problems) {
        text += listing.path + ": " + problem + "\n";
    }
    if (listing.extraction) {
        for (const WrittenFile& file : listing.extraction->written) {
            text += listing.path + ": " + written_sentence(file) + "\n";
        }
        for (const std::string& problem : listing.extraction->problems) {
            text += listing.path + ": " + problem + "\n";
        }
    }
    if (listing.comparison) {
        text += listing.path + ": " + comparison_sentence(*listing.comparison) + "\n";
    }
    return text;
}

std::string json_string(std::string_view text) {
    std::string out = "\"";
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
    }
    return out + "\"";
}

std::string json_listing(const std::vector<ImageListing>& listings) {
    std::string out = "[";
    for (std::size_t i = 0; i < listings.size(); ++i) {
        const ImageListing& listing = listings[i];
        const ImageReport& report = listing.report;
        out += i == 0 ? "\n  {" : ",\n  {";
        out += "\"path\": " + json_string(listing.path);
        if (listing.error) {
            out += ", \"error\": " + json_string(listing.error->message) + "}";
            continue;
        }
        out += ", \"size\": " + (report.size_exact ? std::to_string(report.size) : "null");
        out += ", \"mode\": " +
               (report.modus.empty() ? std::string("null") : json_string(report.modus));
        out += ", \"crc32\": " +
               (report.whole ? "\"" + hex(report.crc32, 8, false) + "\"" : std::string("null"));
        out += ", \"entries_used\": " + std::to_string(report.programs.size());
        out += ", \"entries_total\": " + std::to_string(report.entries_total);
        out += ", \"blocks_free\": " + std::to_string(report.blocks_free);
        out += ", \"blocks_total\": " + std::to_string(report.blocks_total);
        out += ",\n   \"programs\": [";
        for (std::size_t k = 0; k < report.programs.size(); ++k) {
            const ProgramEntry& p = report.programs[k];
            out += k == 0 ? "\n    {" : ",\n    {";
            out += "\"index\": " + std::to_string(p.index);
            out += ", \"name\": " + json_string(p.name);
            out += ", \"start_sector\": " + std::to_string(p.start_sector);
            out += ", \"offset\": " + std::to_string(p.offset);
            out += ", \"num_cluster\": " + std::to_string(p.num_cluster);
            out += ", \"num_remainder\": " + std::to_string(p.num_remainder);
            out += ", \"length\": " + std::to_string(p.recorded_length);
            out += std::string(", \"flags\": {\"byte2\": ") + (p.flags[0] ? "true" : "false") +
                   ", \"byte8\": " + (p.flags[1] ? "true" : "false") +
                   ", \"byte9\": " + (p.flags[2] ? "true" : "false") + "}}";
        }
        out += report.programs.empty() ? "]" : "\n   ]";
        out += ",\n   \"problems\": [";
        const std::vector<std::string> problems = all_problems(listing);
        for (std::size_t k = 0; k < problems.size(); ++k) {
            out += (k == 0 ? "" : ", ") + json_string(problems[k]);
        }
        out += "]";
        if (listing.comparison) {
            const Comparison& c = *listing.comparison;
            out += ",\n   \"comparison\": {\"list\": " + json_string(c.list) +
                   ", \"identical\": " + (c.identical ? "true" : "false");
            if (c.error) {
                out += ", \"error\": " + json_string(c.error->message);
            } else if (!c.sizes.empty()) {
                out += ", \"sizes\": " + json_string(c.sizes);
            } else if (!c.identical) {
                out += ", \"offset\": " + std::to_string(c.offset) +
                       ", \"where\": " + json_string(c.where);
            }
            out += "}";
        }
        if (listing.extraction) {
            const Extraction& extraction = *listing.extraction;
            out += ",\n   \"extracted\": [";
            std::string list = "null";
            bool first = true;
            for (const WrittenFile& file : extraction.written) {
                if (file.entry == 0) {
                    list = json_string(file.path);
                    continue;
                }
                out += (first ? "" : ", ") + std::string("{\"entry\": ") +
                       std::to_string(file.entry) + ", \"path\": " + json_string(file.path) +
                       ", \"length\": " + std::to_string(file.length) + "}";
                first = false;
            }
            out += "], \"list\": " + list + ", \"failures\": [";
            for (std::size_t k = 0; k < extraction.failures.size(); ++k) {
                out += (k == 0 ? "" : ", ") + json_string(extraction.failures[k]);
            }
            out += "]";
        }
        out += "}";
    }
    return out + (listings.empty() ? "]\n" : "\n]\n");
}

}  // namespace rompack::inspect
