/*
 * Puts an image's listing into words: a header line, a table of its programs, then the lines about
 * problems, warnings, extraction, comparison and diagnosis. text_listing joins these parts and
 * gives "" for a failed operand; lines_after_the_table can be called alone and does not look at
 * the failure, so its caller must. shown_programs applies the choice made by patterns, and the
 * table is built from its result.
 */
#include "listing/listing_text.h"

#include <algorithm>
#include <array>

#include "common/printable.h"
#include "diagnosis/diagnosis_text.h"
#include "inspect/extract_text.h"
#include "inspect/report_text.h"

namespace rompack::inspect {

namespace {

std::string flags_of(const ProgramEntry& program) {
    // Digit k stands for flags[k], and a flag of zero turns its digit into a dash: flags 1, 0, 1
    // give "2-9".
    std::string flags = "289";
    for (std::size_t k = 0; k < flags.size(); ++k) {
        if (!program.flags[k]) {
            flags[k] = '-';
        }
    }
    return flags;
}

// True when the listing shows the program at `k`: a pattern chose it, or
// there were none.
bool shown(const ImageListing& listing, std::size_t k) {
    // An empty `chosen` means that there was no pattern. That test must come first, since there is
    // then no element k to read; otherwise `chosen` runs parallel to the report's programs.
    return listing.inspection.chosen.empty() || listing.inspection.chosen[k];
}

// The table of programs with aligned columns, a heading first; "" for none.
std::string program_table(const std::vector<ProgramEntry>& programs) {
    if (programs.empty()) {
        return "";
    }
    using Row = std::array<std::string, 8>;
    // The heading is a row like the others, so it counts towards the widths: "clusters" keeps its
    // column 8 wide even over single digits.
    std::vector<Row> rows{
        {"#", "name", "sector", "offset", "clusters", "remainder", "length", "flags"}};
    for (const ProgramEntry& program : programs) {
        // The cells must keep the heading's order, as the alignment below goes by column number.
        // Names are made printable before they are measured.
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
            // Cannot wrap below zero, because the width is the largest size in that column, this
            // row's included.
            const std::string pad(widths[c] - row[c].size(), ' ');
            line += "  " + (left ? row[c] + pad : pad + row[c]);
        }
        // The last column is padded on the right: under "flags", "2-9" gets two blanks, which are
        // cut off here.
        line.erase(line.find_last_not_of(' ') + 1);
        table += line + "\n";
    }
    return table;
}

}  // namespace

std::vector<ProgramEntry> shown_programs(const ImageListing& listing) {
    std::vector<ProgramEntry> programs;
    for (std::size_t k = 0; k < listing.inspection.report.programs.size(); ++k) {
        // The index counts in the report's full list, as shown needs, and not among the programs
        // kept so far.
        if (shown(listing, k)) {
            programs.push_back(listing.inspection.report.programs[k]);
        }
    }
    return programs;
}

std::string lines_after_the_table(const ImageListing& listing, bool all_problems,
                                  bool with_warnings) {
    const ImageReport& report = listing.inspection.report;
    std::string text = gap_text(listing.path, report, all_problems) +
                       problem_text(listing.path, report, all_problems);
    for (const std::string& problem : listing.inspection.unmatched) {
        text += listing.path + ": " + problem + "\n";
    }
    if (with_warnings) {
        // As many as the problems are shown, on one screen.
        const std::vector<std::string>& warnings = listing.inspection.warnings;
        // With 25 warnings and all_problems false, this is 20, and the line after the loop counts
        // the other 5. With 20 or fewer, that line is left out.
        const std::size_t shown =
            all_problems ? warnings.size() : std::min<std::size_t>(warnings.size(), 20);
        for (std::size_t k = 0; k < shown; ++k) {
            text += listing.path + ": warning: " + warnings[k] + "\n";
        }
        if (shown < warnings.size()) {
            text += listing.path + ": " + count_of(warnings.size() - shown, "more warning") +
                    ", which --all-problems shows\n";
        }
    }
    if (listing.extraction) {
        text += extraction_text(listing.path, *listing.extraction);
    }
    if (listing.inspection.comparison) {
        text += listing.path + ": " + comparison_line(*listing.inspection.comparison) + "\n";
    }
    if (listing.diagnosis) {
        text += diagnosis_text(listing.path, *listing.diagnosis);
    }
    return text;
}

std::string text_listing(const ImageListing& listing, bool all_problems) {
    if (listing.failure) {
        return "";
    }
    // When no program is shown, the table is "" and the header is followed directly by the later
    // lines.
    return listing.path + ": " + header_line(listing.inspection.report) + "\n" +
           program_table(shown_programs(listing)) +
           lines_after_the_table(listing, all_problems, true);
}

}  // namespace rompack::inspect
