#include "diff/diff_text.h"

#include <array>

#include "common/printable.h"
#include "diagnosis/diagnosis_text.h"
#include "inspect/report_text.h"

namespace rompack::inspect {

namespace {

std::string entry_at(const std::string& path, int entry, std::uint32_t sector) {
    return "entry " + std::to_string(entry) + " of " + path + " (sector " + std::to_string(sector) +
           ")";
}

std::string change_line(const DiffSide& old_image, const DiffSide& new_image,
                        const EntryChange& change) {
    std::string line = std::string(change_word(change.kind)) + " " + printable(change.name) + ": ";
    switch (change.kind) {
        case EntryChange::Kind::added:
            return line + entry_at(new_image.path, change.new_entry, change.new_sector);
        case EntryChange::Kind::removed:
            return line + entry_at(old_image.path, change.old_entry, change.old_sector);
        case EntryChange::Kind::changed:
            return line + "first at offset " + hex(change.offset, 5) + " of the program, " +
                   entry_at(old_image.path, change.old_entry, change.old_sector) + ", " +
                   entry_at(new_image.path, change.new_entry, change.new_sector);
        case EntryChange::Kind::moved:
            break;
    }
    return line + "from " + entry_at(old_image.path, change.old_entry, change.old_sector) + " to " +
           entry_at(new_image.path, change.new_entry, change.new_sector);
}

// How a file holds the image, where it is a read-back: "; the rest of B,
// 262144 bytes, is erased", "; B holds it at 0x40000, after 262144 erased
// bytes", "; B holds it with its bytes swapped in 16-bit pairs".
std::string how_it_holds(const DiffSide& side) {
    const ReadBack& read_back = *side.report.read_back;
    const std::uint64_t after = side.report.size - read_back.offset - read_back.image_size;
    std::string text;
    if (read_back.offset > 0) {
        text = "; " + side.path + " holds it at " + hex(read_back.offset, 5) + ", after " +
               byte_count(read_back.offset) + " erased";
    } else if (read_back.swapped) {
        text = "; " + side.path + " holds it with its bytes swapped in 16-bit pairs";
    }
    if (after > 0) {
        text += (text.empty() ? "; the rest of " + side.path + ", "
                              : ", and " + std::string(read_back.offset > 0 ? "the rest after it, "
                                                                            : "its rest, ")) +
                byte_count(after) + ", " + rest_words(read_back);
    }
    return text;
}

std::string summary_line(const DiffSide& old_image, const DiffSide& new_image,
                         const DiffVerdict& verdict) {
    const ImageDiff& diff = verdict.entries;
    const std::string both = old_image.path + " and " + new_image.path;
    if (diff.same()) {
        // Two files of the same bytes are the same, whatever they hold.
        if (verdict.bytes.same) {
            return both + " are the same";
        }
        const bool of_a_read_back = old_image.report.read_back || new_image.report.read_back;
        std::string line = both + (of_a_read_back ? " hold the same image" : " are the same");
        for (const DiffSide* side : {&old_image, &new_image}) {
            if (side->report.read_back) {
                line += how_it_holds(*side);
            }
        }
        return line;
    }
    if (diff.changes.empty()) {
        return both + " hold the same programs, but differ at offset " + hex(*diff.elsewhere, 5) +
               ", outside them";
    }
    std::array<int, 4> counts{};
    for (const EntryChange& change : diff.changes) {
        ++counts[static_cast<std::size_t>(change.kind)];
    }
    std::string text;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        if (counts[k] > 0) {
            text += (text.empty() ? "" : ", ") + std::to_string(counts[k]) + " " +
                    change_word(static_cast<EntryChange::Kind>(k));
        }
    }
    return both + " differ: " + text;
}

// A file's size as a message says it: "1 byte", "more than 8388608 bytes".
std::string size_of(const DiffSide& side) {
    return side.report.size_exact ? byte_count(side.report.size)
                                  : "more than " + byte_count(side.report.size);
}

// The last line of a comparison by bytes.
std::string byte_line(const DiffSide& old_image, const DiffSide& new_image,
                      const ByteComparison& bytes) {
    const std::string both = old_image.path + " and " + new_image.path;
    if (bytes.same) {
        return both + " are the same";
    }
    if (bytes.unread_rest) {
        std::string line = both + " are the same in their first " +
                           byte_count(old_image.bytes.size()) + ", and romdir reads no further";
        if (old_image.report.size_exact && new_image.report.size_exact &&
            old_image.report.size != new_image.report.size) {
            line += "; " + old_image.path + " is " + size_of(old_image) + ", " + new_image.path +
                    " " + size_of(new_image);
        }
        return line;
    }
    const std::uint64_t offset = *bytes.offset;
    std::string line = both + " differ at offset " + hex(offset, 5);
    for (const auto* side : {&old_image, &new_image}) {
        if (read_to_its_end(*side) && side->bytes.size() == offset) {
            const DiffSide& other = side == &old_image ? new_image : old_image;
            line += ", where " + side->path + " ends (" + size_of(*side) + "; " + other.path + " " +
                    size_of(other) + ")";
            break;
        }
    }
    return line;
}

}  // namespace

std::string text_diff(const DiffSide& old_image, const DiffSide& new_image,
                      const DiffVerdict& verdict, bool all_problems) {
    std::string text;
    for (const DiffSide* side : {&old_image, &new_image}) {
        if (side->failure) {
            continue;  // said on standard error
        }
        text += side->path + ": " + header_line(side->report) + "\n" +
                gap_text(side->path, side->report, all_problems) +
                problem_text(side->path, side->report, all_problems);
    }
    if (old_image.failure || new_image.failure) {
        return text;
    }
    const std::string diagnosis =
        verdict.diagnosis ? diagnosis_text(new_image.path, *verdict.diagnosis) : "";
    if (!verdict.by_entries) {
        return text + diagnosis + byte_line(old_image, new_image, verdict.bytes) + "\n";
    }
    for (const EntryChange& change : verdict.entries.changes) {
        text += change_line(old_image, new_image, change) + "\n";
    }
    return text + diagnosis + summary_line(old_image, new_image, verdict) + "\n";
}

}  // namespace rompack::inspect
