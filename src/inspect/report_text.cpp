/*
 * Builds the sentences about one file as strings; nothing is printed here. header_line puts the
 * records format, if any, before report_line, which chooses its form by the report's kind and by
 * whether the image lies inside a read-back. rest_text and rest_words supply the part about the
 * bytes after the image, and problem_text and gap_text share one limit on the lines shown. Apart
 * from the lines of those two, the strings carry no path and no line end, which are left to the
 * caller.
 */
#include "inspect/report_text.h"

#include <algorithm>

#include "common/printable.h"

namespace rompack::inspect {

namespace {

// The problems that a listing shows before it says how many more there are:
// as many as a screen holds.
constexpr std::size_t shown_problems = 20;

// Where a read-back's image stands: " in the first 262144 bytes", or " at
// 0x40000 of 524288 bytes".
std::string where_in_the_file(const ReadBack& read_back, std::uint64_t size) {
    return read_back.offset == 0 ? " in the first " + byte_count(read_back.image_size)
                                 : " at " + hex(read_back.offset, 5) + " of " + byte_count(size);
}

// The first line as it is of every file, binary or not.
std::string report_line(const ImageReport& report) {
    const std::string crc = "CRC-32 " + hex(report.crc32, 8, false);
    if (report.kind == FileKind::erased || report.kind == FileKind::all_zero) {
        // "erased (every byte is 0xFF)", after the problem's "no image: ".
        const std::string& problem = report.problems.front();
        // In "no image: erased" the first ": " is at 8, so the text is taken from 10 on. Both this
        // and the branch below take the front problem, so reports of these kinds must hold at
        // least one.
        return problem.substr(problem.find(": ") + 2) + ", " + byte_count(report.size) + ", " + crc;
    }
    if (report.kind == FileKind::no_image) {
        // Its size, unless that is the reason.
        const std::string& reason = report.problems.front();
        // Found by the wording of the problem: if that no longer held "size is ", the line would
        // give the size a second time. A file that was not read whole gets neither size nor CRC-32
        // added.
        const bool by_size = reason.find("size is ") != std::string::npos;
        return reason + (!report.whole ? ""
                         : by_size     ? "; " + crc
                                       : "; " + byte_count(report.size) + ", " + crc);
    }
    const std::string entries = std::to_string(report.programs.size()) + "/" +
                                std::to_string(report.entries_total) + " entries used, " +
                                std::to_string(report.blocks_free) + "/" +
                                std::to_string(report.blocks_total) + " blocks free";
    // The problem about a departing rest is not counted, because rest_text says it later in the
    // same line: 3 problems with that one among them are said as 2, and an image with no other is
    // called sound. The subtraction is unsigned and relies on that problem being in the list.
    const std::size_t own = report.problems.size() - (rest_departs(report) ? 1 : 0);
    const std::string image = report.modus + " image" +
                              (own == 0 ? ", sound," : " with " + count_of(own, "problem") + ",");
    if (!report.read_back) {
        return image + " " + byte_count(report.size) + ", " + crc + ", " + entries;
    }
    const ReadBack& read_back = *report.read_back;
    const std::string image_crc = "CRC-32 " + hex(read_back.image_crc32, 8, false);
    const std::string swapped = read_back.swapped ? ", its bytes swapped in 16-bit pairs" : "";
    // The image fills the file, so there is no place or rest to name. Both checksums are given,
    // the image's with its bytes swapped back and the file's as it was read.
    if (read_back.image_size == report.size) {
        return image + " " + byte_count(report.size) + swapped + " (" + image_crc +
               " swapped back), " + crc + ", " + entries;
    }
    std::string text = image + where_in_the_file(read_back, report.size) + swapped + " (" +
                       image_crc + (read_back.swapped ? " swapped back" : "") + ")";
    if (read_back.offset > 0) {
        text += "; the " + byte_count(read_back.offset) + " before it are erased";
    }
    return text + rest_text(read_back, report.size) + "; " + entries;
}

}  // namespace

std::string header_line(const ImageReport& report) {
    const std::string line = report_line(report);
    return report.source ? std::string(formats::format_name(report.source->format)) + ": " + line
                         : line;
}

std::string gap_text(std::string_view path, const ImageReport& report, bool all) {
    if (!report.source) {
        return "";
    }
    const std::vector<formats::Range>& gaps = report.source->gaps;
    const std::size_t shown = all ? gaps.size() : std::min(gaps.size(), shown_problems);
    const std::string lead = std::string(path) + ": ";
    std::string text;
    for (std::size_t k = 0; k < shown; ++k) {
        // A gap's end is exclusive, so the last address is one less: from 0x100 to 0x180 is said
        // as 0x00100 to 0x0017F, 128 bytes.
        text += lead + formats::format_name(report.source->format) + " leaves out " +
                hex(gaps[k].from, 5) + " to " + hex(gaps[k].to - 1, 5) + " (" +
                byte_count(gaps[k].to - gaps[k].from) + "), read as erased\n";
    }
    if (shown < gaps.size()) {
        text += lead + count_of(gaps.size() - shown, "more gap") + ", which --all-problems shows\n";
    }
    return text;
}

std::string rest_text(const ReadBack& read_back, std::uint64_t file_size) {
    // Unsigned, so the image must end within the file. An image of 262144 bytes at offset 0 of
    // 524288 leaves 262144 after it; at offset 262144 it leaves none, and nothing is said.
    const std::uint64_t after = file_size - read_back.offset - read_back.image_size;
    if (after == 0) {
        return "";
    }
    return std::string(read_back.offset > 0 ? "; the rest after it, " : "; the rest, ") +
           byte_count(after) + ", " + rest_words(read_back);
}

std::string rest_words(const ReadBack& read_back) {
    switch (read_back.rest) {
        case ReadBack::Rest::erased:
            return "is erased";
        case ReadBack::Rest::mirror:
            return "repeats it";
        // Leaves the switch for the return below it, the only one that uses departs.
        case ReadBack::Rest::other:
            break;
    }
    return "is neither erased nor a repeat of it from offset " + hex(read_back.departs, 5);
}

std::string problem_text(std::string_view path, const ImageReport& report, bool all_problems) {
    // What is no image is said by its first line alone; an image's problems
    // are said as far as a screen holds them.
    const std::size_t problems = report.kind == FileKind::image ? report.problems.size() : 0;
    // What is no image counts 0 problems, so neither the loop nor the closing line adds anything.
    // Of 23 problems, 20 are shown and the last line speaks of 3 more. The problem about the rest,
    // left out of the header's count, is among them.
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

std::string comparison_line(const Comparison& comparison) {
    if (comparison.identical) {
        if (!comparison.within) {
            return "identical to the image of " + comparison.list;
        }
        const ReadBack& within = *comparison.within;
        // The offset is looked at first, then whether the image is shorter than the file. An image
        // that fills the file gets no place, which leaves only the note on swapped bytes to tell
        // it from a plain match.
        const std::string where = within.offset > 0 ? " at " + hex(within.offset, 5)
                                  : within.image_size < comparison.file_size
                                      ? " in its first " + byte_count(within.image_size)
                                      : "";
        return "holds the image of " + comparison.list + where +
               (within.swapped ? ", its bytes swapped in 16-bit pairs" : "");
    }
    // A difference in sizes is said instead of an offset, so offset and where are used only when
    // sizes is empty.
    if (!comparison.sizes.empty()) {
        return "differs from the image of " + comparison.list + ": " + comparison.sizes;
    }
    return "differs from the image of " + comparison.list + " at offset " +
           hex(comparison.offset, 5) + ", in " + comparison.where;
}

}  // namespace rompack::inspect
