/*
 * Words a Diagnosis as lines of text, each opened with the read-back's path. The lines are
 * gathered first, in a fixed order: where the image stands, where the read-back ends, faults of
 * the whole chip or its lines, then the faulted bytes with their evidence. The prefix and line end
 * are put on in one last pass, so a diagnosis that adds no line gives an empty string.
 */
#include "diagnosis/diagnosis_text.h"

#include <vector>

#include "common/joined.h"
#include "common/printable.h"

namespace rompack::inspect {

namespace {

// The ranges a line names before it says how many more there are.
constexpr std::size_t shown_ranges = 4;

// "0x00200 to 0x0027F, read 0xFF, and 0x01000 to 0x0100F; 144 bytes, in
// ALPHA.COM".
std::string evidence(const Faulted& faulted) {
    std::vector<std::string> ranges;
    for (std::size_t k = 0; k < faulted.ranges.size() && k < shown_ranges; ++k) {
        const ByteSpan& range = faulted.ranges[k];
        // The end is exclusive, so the last address shown is one less: 0x200 to 0x280 reads
        // "0x00200 to 0x0027F". A range of one byte shows its address alone.
        const std::string bytes = range.to - range.from == 1
                                      ? hex(range.from, 5)
                                      : hex(range.from, 5) + " to " + hex(range.to - 1, 5);
        // all_erased runs parallel to ranges and must have an entry for each one shown.
        ranges.push_back(bytes + (faulted.all_erased[k] ? ", read 0xFF" : ""));
    }
    // The remainder joins the list as its last entry: of six ranges, four are named and the fifth
    // entry counts 2 more.
    if (faulted.ranges.size() > shown_ranges) {
        ranges.push_back(count_of(faulted.ranges.size() - shown_ranges, "more range"));
    }
    // The count is of the bytes that differ, which can be fewer than the ranges span, since nearby
    // ones are merged into one range.
    std::string text = listed(ranges, " and ") + "; " + byte_count(faulted.bytes);
    if (!faulted.falls_in.empty()) {
        text += ", in " + listed(faulted.falls_in, " and ");
    }
    return text;
}

// What a fixed address line makes of the image: of the top line, one half
// repeating the other.
std::string address_words(const StuckLine& line, std::uint64_t image_size) {
    const std::string name = "A" + std::to_string(line.line);
    // Line n is the top one when 2^(n+1) is the image's size: A17 for 262144 bytes, A18 for
    // 524288. Shifting a 64-bit 2 keeps the product in the type of the size. For a chip of a pair
    // the size is its part's, so the top line is the chip's own.
    const bool top = (std::uint64_t{2} << line.line) == image_size;
    if (top) {
        return "address line " + name + " reads " + std::to_string(line.reads) +
               (line.reads == 0 ? ": the upper half repeats the lower"
                                : ": the lower half repeats the upper");
    }
    // With A3 reading 0, for example, address 0x0008 gives the byte of 0x0000, so the repeats are
    // interleaved in small blocks rather than in two halves.
    return "address line " + name + " reads " + std::to_string(line.reads) +
           ": each byte reads as the one at its address with " + name +
           (line.reads == 0 ? " clear" : " set");
}

}  // namespace

std::string diagnosis_text(std::string_view path, const Diagnosis& diagnosis) {
    const std::uint64_t image_size = diagnosis.image_size;
    // What the read-back should hold: the image, or a chip's part of it.
    const std::string whole =
        diagnosis.part ? std::string("the ") + part_words(*diagnosis.part) : "the image";
    std::vector<std::string> lines;
    const std::string swapped = "its bytes swapped in 16-bit pairs";
    // An offset and a swap share one line. The swap gets its own only when the image stands at the
    // start, where offset is empty.
    if (diagnosis.offset) {
        lines.push_back("holds " + whole + " at " + hex(*diagnosis.offset, 5) +
                        (diagnosis.swapped ? ", " + swapped : ""));
    } else if (diagnosis.swapped) {
        lines.push_back("holds " + whole + " with " + swapped);
    }
    if (diagnosis.ends_at) {
        lines.push_back("ends at " + hex(*diagnosis.ends_at, 5) + ": the chip holds " +
                        byte_count(*diagnosis.ends_at) + " of " + whole + "'s " +
                        std::to_string(image_size) + ", too few");
    }
    if (diagnosis.nothing_programmed) {
        lines.emplace_back("nothing was programmed: every byte reads 0xFF");
    }
    if (diagnosis.address_line) {
        lines.push_back(address_words(*diagnosis.address_line, image_size));
    }
    if (diagnosis.address_lines_swapped) {
        const auto [low, high] = *diagnosis.address_lines_swapped;
        lines.push_back("address lines A" + std::to_string(low) + " and A" + std::to_string(high) +
                        " are swapped");
    }
    if (diagnosis.data_line) {
        lines.push_back("data line D" + std::to_string(diagnosis.data_line->line) + " reads " +
                        std::to_string(diagnosis.data_line->reads) + " in every byte");
    }
    if (!diagnosis.not_programmed.empty()) {
        lines.push_back("not programmed (bits read 1 where the image has 0): " +
                        evidence(diagnosis.not_programmed));
    }
    if (!diagnosis.not_blank.empty()) {
        lines.push_back("not blank before it was programmed (bits read 0 where the image has 1): " +
                        evidence(diagnosis.not_blank));
    }
    // Bytes that differ both ways are mentioned only as a remainder beside some class that does
    // say something; alone they add no line.
    if (diagnosis.unexplained > 0 && diagnosis.says_anything()) {
        lines.push_back(byte_count(diagnosis.unexplained) +
                        " more differ in bits both ways, which no class explains");
    }
    std::string text;
    for (const std::string& line : lines) {
        text += std::string(path) + ": " + line + "\n";
    }
    return text;
}

}  // namespace rompack::inspect
