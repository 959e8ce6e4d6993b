/*
 * Puts the results of a comparison into lines of plain text, which text_diff and text_pair return
 * whole for the caller to print. Both first describe each file that could be read and stop there
 * if one could not. text_diff then ends with summary_line when the files were compared by entries
 * and with byte_line otherwise; text_pair gives a verdict for each chip and ends with pair_line.
 * Most helpers return text without a final newline, which the caller adds, but chip_verdict ends
 * its own lines.
 */
#include "diff/diff_text.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/joined.h"

#include "common/printable.h"
#include "diagnosis/diagnosis_text.h"
#include "inspect/report_text.h"

namespace rompack::inspect {

namespace {

// For example "entry 3 of new.img (sector 40)".
std::string entry_at(const std::string& path, int entry, std::uint32_t sector) {
    return "entry " + std::to_string(entry) + " of " + path + " (sector " + std::to_string(sector) +
           ")";
}

// An added or removed program is placed in the one file that has it, since the entry and sector of
// the other side are only zeros. A changed or moved one is placed in both.
std::string change_line(const DiffSide& old_image, const DiffSide& new_image,
                        const EntryChange& change) {
    std::string line = std::string(change_word(change.kind)) + " " + printable(change.name) + ": ";
    switch (change.kind) {
        case EntryChange::Kind::added:
            return line + entry_at(new_image.path, change.new_entry, change.new_sector);
        case EntryChange::Kind::removed:
            return line + entry_at(old_image.path, change.old_entry, change.old_sector);
        case EntryChange::Kind::changed:
            // The offset counts from the start of the program, not of the image, so it means the
            // same in both files even where the program starts at another sector.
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
    // The caller must have checked that there is a read-back; summary_line does.
    const ReadBack& read_back = *side.report.read_back;
    // What follows the image in the file: 786432 bytes with an image of 262144 at offset 262144
    // leave 262144. The subtraction is unsigned, so it relies on the image lying wholly within the
    // file.
    const std::uint64_t after = side.report.size - read_back.offset - read_back.image_size;
    std::string text;
    if (read_back.offset > 0) {
        text = "; " + side.path + " holds it at " + hex(read_back.offset, 5) + ", after " +
               byte_count(read_back.offset) + " erased";
    } else if (read_back.swapped) {
        text = "; " + side.path + " holds it with its bytes swapped in 16-bit pairs";
    }
    if (after > 0) {
        // With nothing said yet the clause has to name the file; otherwise it carries on from the
        // one before, as "the rest after it" or "its rest". A file that is exactly its image,
        // unswapped, leaves the text empty.
        text += (text.empty() ? "; the rest of " + side.path + ", "
                              : ", and " + std::string(read_back.offset > 0 ? "the rest after it, "
                                                                            : "its rest, ")) +
                byte_count(after) + ", " + rest_words(read_back);
    }
    return text;
}

// Only for a verdict reached by entries: an ImageDiff that was never filled in also counts as
// same(), and two files that hold no sound image would be called the same.
std::string summary_line(const DiffSide& old_image, const DiffSide& new_image,
                         const DiffVerdict& verdict) {
    const ImageDiff& diff = verdict.entries;
    const std::string both = old_image.path + " and " + new_image.path;
    if (diff.same()) {
        // Two files of the same bytes are the same, whatever they hold.
        if (verdict.bytes.same) {
            return both + " are the same";
        }
        // The images agree here but the files do not, so the line claims no more than the same
        // image once a read-back is involved.
        const bool of_a_read_back = old_image.report.read_back || new_image.report.read_back;
        std::string line = both + (of_a_read_back ? " hold the same image" : " are the same");
        for (const DiffSide* side : {&old_image, &new_image}) {
            if (side->report.read_back) {
                line += how_it_holds(*side);
            }
        }
        return line;
    }
    // same() was false, so with no changes `elsewhere` must be set and can be dereferenced below.
    if (diff.changes.empty()) {
        return both + " hold the same programs, but differ at offset " + hex(*diff.elsewhere, 5) +
               ", outside them";
    }
    // One count for each Kind, indexed by its value; a new Kind needs a larger array here and a
    // word in change_word.
    std::array<int, 4> counts{};
    for (const EntryChange& change : diff.changes) {
        ++counts[static_cast<std::size_t>(change.kind)];
    }
    std::string text;
    // Goes in the order of the enumerators and skips zeros, so two added and one changed read "2
    // added, 1 changed".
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
        // No difference was found, so as many bytes were read of one file as of the other and
        // either count would do.
        std::string line = both + " are the same in their first " +
                           byte_count(old_image.bytes.size()) + ", and romdir reads no further";
        // An exact size can be known for a file that was not read to its end. Two such sizes that
        // differ are worth saying, as the bytes read could not show it.
        if (old_image.report.size_exact && new_image.report.size_exact &&
            old_image.report.size != new_image.report.size) {
            line += "; " + old_image.path + " is " + size_of(old_image) + ", " + new_image.path +
                    " " + size_of(new_image);
        }
        return line;
    }
    // compare_bytes sets an offset whenever both files were read and neither flag above is set.
    // text_diff returns before this when a file could not be read, so the dereference holds.
    const std::uint64_t offset = *bytes.offset;
    std::string line = both + " differ at offset " + hex(offset, 5);
    for (const auto* side : {&old_image, &new_image}) {
        // Files of 1000 and 1500 bytes that agree in the first 1000 differ at offset 1000, which
        // is where the shorter ends. The size alone would not do: when reading stopped early in
        // one file, both may have 1000 bytes here, and only the one read to its end really ends
        // there.
        if (read_to_its_end(*side) && side->bytes.size() == offset) {
            const DiffSide& other = side == &old_image ? new_image : old_image;
            line += ", where " + side->path + " ends (" + size_of(*side) + "; " + other.path + " " +
                    size_of(other) + ")";
            break;
        }
    }
    return line;
}

// A chip's first line, after "PATH: ": "read-back of 131072 bytes, CRC-32
// 1A2B3C4D", after the format of its records, if any.
std::string chip_line(const DiffSide& chip) {
    const ImageReport& report = chip.report;
    // The CRC-32 is left out when the report is not of the whole file.
    std::string line = "read-back of " + size_of(chip) +
                       (report.whole ? ", CRC-32 " + hex(report.crc32, 8, false) : "");
    return report.source ? std::string(formats::format_name(report.source->format)) + ": " + line
                         : line;
}

// What one chip holds of the image at `image_path`, a line or more after
// "PATH: ".
std::string chip_verdict(const DiffSide& chip, const ChipVerdict& verdict,
                         const std::string& image_path) {
    const std::string part = std::string("the ") + part_words(verdict.part) + " of " + image_path;
    const std::string lead = chip.path + ": ";
    if (verdict.holds) {
        const ReadBack& holds = *verdict.holds;
        std::string line = lead + "holds " + part;
        if (holds.offset > 0) {
            line +=
                " at " + hex(holds.offset, 5) + ", after " + byte_count(holds.offset) + " erased";
        }
        return line + rest_text(holds, chip.report.size) + "\n";
    }
    // Has to come before the "does not hold" wording, because a chip that was not read to its end
    // can be neither confirmed nor denied.
    if (verdict.unread_rest) {
        return lead + "is larger than romdir reads, so it cannot be said to hold " + part + "\n";
    }
    const Standing& standing = verdict.standing;
    std::string line = lead + "does not hold " + part;
    // A diagnosis takes the place of the plain count of differing bytes. No newline is added after
    // it, here or in text_diff.
    if (verdict.diagnosis) {
        return line + "\n" + diagnosis_text(chip.path, *verdict.diagnosis);
    }
    // Without a first differing byte the part itself is as it should be, so the fault is put on
    // what surrounds it.
    if (standing.first) {
        line += ": " + count_of(standing.differing, "byte differs", "bytes differ") +
                ", the first at offset " + hex(*standing.first, 5) + " of it";
    } else {
        line += ": its rest is neither erased nor a repeat of it";
    }
    return line + "\n";
}

// The pair's last line: "LOW and HIGH hold IMAGE, LOW its lower half and
// HIGH its upper half", or which of them do not.
std::string pair_line(const PairRun& run) {
    const auto& [image, low, high] = run.sides;
    const std::string both = low.path + " and " + high.path;
    // text_pair has already returned if a file could not be read, so an empty verdict means here
    // that diff_pair did not find a whole image in the first file.
    if (!run.verdict) {
        return both + " are not compared: " + image.path + " holds no image";
    }
    const PairVerdict& verdict = *run.verdict;
    // Asks only whether each chip holds its part, so a reversed pair gets here too and is told
    // apart by the wording.
    if (verdict.chips[0].holds && verdict.chips[1].holds) {
        return both + " hold " + image.path + (verdict.reversed ? " the other way round, " : ", ") +
               low.path + " its " + part_words(verdict.chips[0].part) + " and " + high.path +
               " its " + part_words(verdict.chips[1].part);
    }
    // At least one chip is listed, as the case where both hold was dealt with above. If only the
    // second fails, the line ends "as its halves: HIGH differs".
    std::vector<std::string> differing;
    for (std::size_t k = 0; k < 2; ++k) {
        if (!verdict.chips[k].holds) {
            differing.push_back(run.sides[k + 1].path);
        }
    }
    const bool halves = verdict.split == ChipPart::Split::halves;
    return both + " do not hold " + image.path + ", as its " +
           (halves ? "halves" : "even and odd bytes") +
           (verdict.reversed ? " the other way round" : "") + ": " + listed(differing, " and ") +
           (differing.size() == 1 ? " differs" : " differ");
}

}  // namespace

std::string text_pair(const PairRun& run, bool all_problems) {
    const DiffSide& image = run.sides[0];
    std::string text;
    if (!image.failure) {
        text += image.path + ": " + header_line(image.report) + "\n" +
                gap_text(image.path, image.report, all_problems) +
                problem_text(image.path, image.report, all_problems);
    }
    // A chip is meant to hold just a part of the image, so it is described as a read-back and the
    // problems of its own listing are not shown.
    for (std::size_t k = 1; k < 3; ++k) {
        const DiffSide& chip = run.sides[k];
        if (!chip.failure) {
            text += chip.path + ": " + chip_line(chip) + "\n" +
                    gap_text(chip.path, chip.report, all_problems);
        }
    }
    if (std::any_of(run.sides.begin(), run.sides.end(),
                    [](const DiffSide& side) { return static_cast<bool>(side.failure); })) {
        return text;  // the failure is said on standard error
    }
    // Without a verdict there is nothing to say of each chip, and pair_line alone tells why.
    if (run.verdict) {
        for (std::size_t k = 0; k < 2; ++k) {
            text += chip_verdict(run.sides[k + 1], run.verdict->chips[k], image.path);
        }
    }
    return text + pair_line(run) + "\n";
}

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
    // Tested only after the loop, so that the file that could be read is still described.
    if (old_image.failure || new_image.failure) {
        return text;
    }
    // Worded about the new file, the one diagnosed as a burn of the old. It stays empty when there
    // is no diagnosis, so both endings below can add it without a test.
    const std::string diagnosis =
        verdict.diagnosis ? diagnosis_text(new_image.path, *verdict.diagnosis) : "";
    // The entries are not filled in for such a pair, so it must not reach summary_line.
    if (!verdict.by_entries) {
        return text + diagnosis + byte_line(old_image, new_image, verdict.bytes) + "\n";
    }
    for (const EntryChange& change : verdict.entries.changes) {
        text += change_line(old_image, new_image, change) + "\n";
    }
    return text + diagnosis + summary_line(old_image, new_image, verdict) + "\n";
}

}  // namespace rompack::inspect
