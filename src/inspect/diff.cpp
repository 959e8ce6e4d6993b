/*
 * Works out how two files differ and writes the result as text or JSON. diff_files always compares
 * the raw bytes and, for two sound images, also pairs their programs by name; text_diff and
 * json_diff then only render that verdict, so they need the same two sides in the same order as it
 * was made from. The bytes of a side are a view, and whatever owns them must outlive these calls.
 * The order of EntryChange::Kind is relied on as an array index for names and counts.
 */
#include "inspect/diff.h"

#include <algorithm>
#include <array>

#include "inspect/listing.h"
#include "inspect/printable.h"

namespace rompack::inspect {

namespace {

// The bytes of a program's recorded length, cut at the image's end.
std::span<const std::uint8_t> program_bytes(const DiffSide& side, const ProgramEntry& program) {
    // Clamping the start first keeps the subtraction below from wrapping and the subspan in range.
    // In 100 bytes, a program at offset 90 with length 20 yields its 10 bytes there, and one at
    // offset 120 yields none.
    const std::uint64_t start = std::min<std::uint64_t>(program.offset, side.bytes.size());
    const std::uint64_t length =
        std::min<std::uint64_t>(program.recorded_length, side.bytes.size() - start);
    return side.bytes.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

// The first offset at which the two differ, or nothing when they are the same.
std::optional<std::uint64_t> first_difference(std::span<const std::uint8_t> a,
                                              std::span<const std::uint8_t> b) {
    // std::mismatch checks only the end of its first range here, so that range must not be longer
    // than b.
    const std::size_t common = std::min(a.size(), b.size());
    const auto at =
        std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(common), b.begin());
    const auto offset = static_cast<std::uint64_t>(at.first - a.begin());
    // Running out of common bytes means equality only when the sizes agree: 2 bytes against the
    // same 2 and a third give offset 2, where the shorter one ends. Two empty spans are equal.
    if (offset == common && a.size() == b.size()) {
        return std::nullopt;
    }
    return offset;
}

// The entry of `image` that is the `nth` (from 0) of those named `name`.
const ProgramEntry* nth_named(const ImageReport& image, const std::string& name, std::size_t nth) {
    for (const ProgramEntry& program : image.programs) {
        // The count goes down only on a matching name, as && skips nth-- otherwise: with nth 1 the
        // first namesake is passed over and the second returned. The pointer leads into
        // image.programs, which diff_images uses to get its index.
        if (program.name == name && nth-- == 0) {
            return &program;
        }
    }
    return nullptr;
}

std::string kind_name(EntryChange::Kind kind) {
    // Must stay in the order of the enumerators, since the kind's value is the index; summary_line
    // also goes the other way, from index to kind.
    constexpr std::array<const char*, 4> names{"added", "removed", "changed", "moved"};
    return names[static_cast<std::size_t>(kind)];
}

std::string entry_at(const std::string& path, int entry, std::uint32_t sector) {
    return "entry " + std::to_string(entry) + " of " + path + " (sector " + std::to_string(sector) +
           ")";
}

std::string change_line(const DiffSide& old_image, const DiffSide& new_image,
                        const EntryChange& change) {
    std::string line = kind_name(change.kind) + " " + printable(change.name) + ": ";
    switch (change.kind) {
        case EntryChange::Kind::added:
            return line + entry_at(new_image.path, change.new_entry, change.new_sector);
        case EntryChange::Kind::removed:
            return line + entry_at(old_image.path, change.old_entry, change.old_sector);
        case EntryChange::Kind::changed:
            return line + "first at offset " + hex(change.offset, 5) + " of the program, " +
                   entry_at(old_image.path, change.old_entry, change.old_sector) + ", " +
                   entry_at(new_image.path, change.new_entry, change.new_sector);
        // Leaves the switch for the return below it, so that a value is returned after the switch
        // too.
        case EntryChange::Kind::moved:
            break;
    }
    return line + "from " + entry_at(old_image.path, change.old_entry, change.old_sector) + " to " +
           entry_at(new_image.path, change.new_entry, change.new_sector);
}

std::string summary_line(const DiffSide& old_image, const DiffSide& new_image,
                         const ImageDiff& diff) {
    const std::string both = old_image.path + " and " + new_image.path;
    if (diff.same()) {
        return both + " are the same";
    }
    if (diff.changes.empty()) {
        // elsewhere is sure to hold a value here: same() was false although there are no changes.
        return both + " hold the same programs, but differ at offset " + hex(*diff.elsewhere, 5) +
               ", outside them";
    }
    std::array<int, 4> counts{};
    for (const EntryChange& change : diff.changes) {
        ++counts[static_cast<std::size_t>(change.kind)];
    }
    std::string text;
    // Kinds that did not occur are left out: two added and one moved give "2 added, 1 moved".
    for (std::size_t k = 0; k < counts.size(); ++k) {
        if (counts[k] > 0) {
            text += (text.empty() ? "" : ", ") + std::to_string(counts[k]) + " " +
                    kind_name(static_cast<EntryChange::Kind>(k));
        }
    }
    return both + " differ: " + text;
}

std::string json_side(const DiffSide& side) {
    const ImageReport& report = side.report;
    if (side.failure) {
        return "{\"path\": " + json_string(side.path) +
               ", \"size\": null, \"mode\": null, \"crc32\": null, \"entries_used\": null, "
               "\"blocks_free\": null, \"blocks_total\": null, \"problems\": [], \"error\": " +
               json_string(side.failure->message) + "}";
    }
    // A value that reading part of the file cannot settle becomes null: the size when it is only a
    // lower bound, the CRC when the image is not whole.
    return "{\"path\": " + json_string(side.path) +
           ", \"size\": " + (report.size_exact ? std::to_string(report.size) : "null") +
           ", \"mode\": " +
           (report.modus.empty() ? std::string("null") : json_string(report.modus)) +
           ", \"crc32\": " +
           (report.whole ? "\"" + hex(report.crc32, 8, false) + "\"" : std::string("null")) +
           ", \"entries_used\": " + std::to_string(report.programs.size()) +
           ", \"blocks_free\": " + std::to_string(report.blocks_free) +
           ", \"blocks_total\": " + std::to_string(report.blocks_total) + ", \"problems\": [" +
           json_items(report.problems) + "], \"error\": null}";
}

std::string json_number_or_null(bool present, std::uint64_t value) {
    return present ? std::to_string(value) : "null";
}

std::string json_change(const EntryChange& change) {
    // The side on which the program does not exist holds zeros in the change; these flags turn
    // them into null, so that an added program has no old entry or sector rather than entry 0.
    const bool old_side = change.kind != EntryChange::Kind::added;
    const bool new_side = change.kind != EntryChange::Kind::removed;
    return "{\"change\": \"" + kind_name(change.kind) +
           "\", \"name\": " + json_string(change.name) + ", \"old_entry\": " +
           json_number_or_null(old_side, static_cast<std::uint64_t>(change.old_entry)) +
           ", \"old_sector\": " + json_number_or_null(old_side, change.old_sector) +
           ", \"new_entry\": " +
           json_number_or_null(new_side, static_cast<std::uint64_t>(change.new_entry)) +
           ", \"new_sector\": " + json_number_or_null(new_side, change.new_sector) +
           ", \"offset\": " +
           json_number_or_null(change.kind == EntryChange::Kind::changed, change.offset) + "}";
}

// A file's size as a message says it.
std::string size_of(const DiffSide& side) {
    return side.report.size_exact ? std::to_string(side.report.size)
                                  : "more than " + std::to_string(side.report.size);
}

// The last line of a comparison by bytes.
std::string byte_line(const DiffSide& old_image, const DiffSide& new_image,
                      const ByteComparison& bytes) {
    const std::string both = old_image.path + " and " + new_image.path;
    if (bytes.same) {
        return both + " are the same";
    }
    if (bytes.unread_rest) {
        // With no difference found, both views have the same length, so the old one's count speaks
        // for both.
        std::string line = both + " are the same in their first " +
                           std::to_string(old_image.bytes.size()) +
                           " bytes, and romdir reads no further";
        if (old_image.report.size_exact && new_image.report.size_exact &&
            old_image.report.size != new_image.report.size) {
            line += "; " + old_image.path + " is " + size_of(old_image) + " bytes, " +
                    new_image.path + " " + size_of(new_image);
        }
        return line;
    }
    // Set whenever both files could be read and neither case above applied; after a failed read it
    // would be empty, which is why text_diff returns before it gets here.
    const std::uint64_t offset = *bytes.offset;
    std::string line = both + " differ at offset " + hex(offset, 5);
    for (const auto* side : {&old_image, &new_image}) {
        // Tells a file that ended from a byte that differs. For whole files of 100 and 120 bytes
        // with the same first 100, the offset is 100 and the first one ends there. A view that was
        // cut short proves nothing about the file's end, hence the test of whole. At most one side
        // can match, as equal lengths would have left no difference.
        if (side->whole && side->bytes.size() == offset) {
            const DiffSide& other = side == &old_image ? new_image : old_image;
            line += ", where " + side->path + " ends (" + size_of(*side) + " bytes; " + other.path +
                    " " + size_of(other) + ")";
            break;
        }
    }
    return line;
}

}  // namespace

ImageDiff diff_images(const DiffSide& old_image, const DiffSide& new_image) {
    ImageDiff diff;
    std::vector<bool> matched(old_image.report.programs.size(), false);
    const std::vector<ProgramEntry>& programs = new_image.report.programs;
    for (std::size_t k = 0; k < programs.size(); ++k) {
        const ProgramEntry& now = programs[k];
        // Counts the namesakes before this entry, to pair repeated names in order. For A, B, A the
        // last one gets nth 1 and is paired with the second A of the old image; if that has only
        // one A, it counts as added.
        const auto nth = static_cast<std::size_t>(
            std::count_if(programs.begin(), programs.begin() + static_cast<std::ptrdiff_t>(k),
                          [&](const ProgramEntry& p) { return p.name == now.name; }));
        const ProgramEntry* before = nth_named(old_image.report, now.name, nth);
        // Starts out as added, with the old side and the offset at 0; finding a partner below
        // fills in the old side and settles the kind.
        EntryChange change{EntryChange::Kind::added, now.name, 0, now.index, 0,
                           now.start_sector,         0};
        if (before != nullptr) {
            matched[static_cast<std::size_t>(before - old_image.report.programs.data())] = true;
            change.old_entry = before->index;
            change.old_sector = before->start_sector;
            const std::optional<std::uint64_t> differs =
                first_difference(program_bytes(old_image, *before), program_bytes(new_image, now));
            // Content is tested before place, so a program that both changed and moved is reported
            // once, as changed, with its old and new places.
            if (differs) {
                change.kind = EntryChange::Kind::changed;
                change.offset = *differs;
            } else if (before->index != now.index || before->start_sector != now.start_sector) {
                change.kind = EntryChange::Kind::moved;
            } else {
                continue;
            }
        }
        diff.changes.push_back(std::move(change));
    }
    // An old program that no new one was paired with is gone, including a surplus namesake.
    for (std::size_t k = 0; k < matched.size(); ++k) {
        if (!matched[k]) {
            const ProgramEntry& gone = old_image.report.programs[k];
            diff.changes.push_back(
                {EntryChange::Kind::removed, gone.name, gone.index, 0, gone.start_sector, 0, 0});
        }
    }
    if (diff.changes.empty()) {
        // Only meaningful without changes: each program then has its partner with the same bytes,
        // entry and start sector, so a difference that remains lies outside them.
        diff.elsewhere = first_difference(old_image.bytes, new_image.bytes);
    }
    return diff;
}

ByteComparison compare_bytes(const DiffSide& a, const DiffSide& b) {
    ByteComparison comparison;
    // Leaves same, offset and unread_rest all unset, which stands for no comparison made.
    if (a.failure || b.failure) {
        return comparison;
    }
    // A byte that differs, or where the shorter one ended.
    comparison.offset = first_difference(a.bytes, b.bytes);
    if (comparison.offset) {
        return comparison;
    }
    if (a.whole && b.whole) {
        comparison.same = true;
    } else {
        comparison.unread_rest = true;  // both read as far as romdir reads
    }
    return comparison;
}

DiffVerdict diff_files(const DiffSide& old_image, const DiffSide& new_image) {
    DiffVerdict verdict;
    verdict.bytes = compare_bytes(old_image, new_image);
    // Otherwise entries keeps its defaults, and its same() would return true; by_entries has to be
    // checked before it is believed, as same_and_sound does.
    if (old_image.sound() && new_image.sound()) {
        verdict.by_entries = true;
        verdict.entries = diff_images(old_image, new_image);
    }
    return verdict;
}

std::string text_diff(const DiffSide& old_image, const DiffSide& new_image,
                      const DiffVerdict& verdict) {
    std::string text;
    for (const DiffSide* side : {&old_image, &new_image}) {
        if (side->failure) {
            continue;  // said on standard error
        }
        text += side->path + ": " + header_line(side->report) + "\n";
        for (const std::string& problem : side->report.problems) {
            text += side->path + ": " + problem + "\n";
        }
    }
    if (old_image.failure || new_image.failure) {
        return text;
    }
    // The byte comparison is worded only for pairs not compared by entries; for two sound images
    // the summary line gives the verdict instead.
    if (!verdict.by_entries) {
        return text + byte_line(old_image, new_image, verdict.bytes) + "\n";
    }
    for (const EntryChange& change : verdict.entries.changes) {
        text += change_line(old_image, new_image, change) + "\n";
    }
    return text + summary_line(old_image, new_image, verdict.entries) + "\n";
}

std::string json_diff(const DiffSide& old_image, const DiffSide& new_image,
                      const DiffVerdict& verdict) {
    std::string changes;
    for (const EntryChange& change : verdict.entries.changes) {
        changes += (changes.empty() ? "\n   " : ",\n   ") + json_change(change);
    }
    const ImageDiff& entries = verdict.entries;
    // "same" and "offset" come from the byte comparison even when entries were compared, while
    // "changes" is empty and "elsewhere" null when they were not. The offset here counts from the
    // start of the file, that of a change from the start of its program: byte 5 of a program at
    // 8192 in both images is 8197 here, if nothing before it differs.
    return "{\"old\": " + json_side(old_image) + ",\n \"new\": " + json_side(new_image) +
           ",\n \"same\": " + (verdict.bytes.same ? "true" : "false") + ",\n \"changes\": [" +
           changes + (changes.empty() ? "]" : "\n ]") + ",\n \"elsewhere\": " +
           (entries.elsewhere ? std::to_string(*entries.elsewhere) : "null") + ",\n \"offset\": " +
           (verdict.bytes.offset ? std::to_string(*verdict.bytes.offset) : "null") +
           ",\n \"unread_rest\": " + (verdict.bytes.unread_rest ? "true" : "false") + "}\n";
}

}  // namespace rompack::inspect
