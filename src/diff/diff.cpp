#include "inspect/diff.h"

#include <algorithm>
#include <array>

#include "common/same_bytes.h"
#include "inspect/listing.h"
#include "inspect/printable.h"

namespace rompack::inspect {

namespace {

// The bytes of a program's recorded length, cut at the image's end.
std::span<const std::uint8_t> program_bytes(const DiffSide& side, const ProgramEntry& program) {
    const std::span<const std::uint8_t> image = side.image();
    const std::uint64_t start = std::min<std::uint64_t>(program.offset, image.size());
    const std::uint64_t length =
        std::min<std::uint64_t>(program.recorded_length, image.size() - start);
    return image.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

// The first offset at which the two differ, or nothing when they are the same.
std::optional<std::uint64_t> first_difference(std::span<const std::uint8_t> a,
                                              std::span<const std::uint8_t> b) {
    const std::uint64_t offset = same_prefix(a, b);
    if (offset == a.size() && a.size() == b.size()) {
        return std::nullopt;
    }
    return offset;
}

// The entry of `image` that is the `nth` (from 0) of those named `name`.
const ProgramEntry* nth_named(const ImageReport& image, const std::string& name, std::size_t nth) {
    for (const ProgramEntry& program : image.programs) {
        if (program.name == name && nth-- == 0) {
            return &program;
        }
    }
    return nullptr;
}

std::string kind_name(EntryChange::Kind kind) {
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
        const bool of_a_read_back = old_image.report.read_back || new_image.report.read_back;
        std::string line = both + (of_a_read_back ? " hold the same image" : " are the same");
        for (const DiffSide* side : {&old_image, &new_image}) {
            if (const std::optional<ReadBack>& read_back = side->report.read_back) {
                line += "; the rest of " + side->path + ", " +
                        byte_count(side->report.size - read_back->image_size) + ", " +
                        rest_words(*read_back);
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
                    kind_name(static_cast<EntryChange::Kind>(k));
        }
    }
    return both + " differ: " + text;
}

std::string json_side(const DiffSide& side) {
    if (side.failure) {
        return "{\"path\": " + json_string(side.path) +
               ", \"kind\": null, \"size\": null, \"mode\": null, \"crc32\": null, "
               "\"read_back\": null, \"entries_used\": null, \"entries_total\": null, "
               "\"blocks_free\": null, \"blocks_total\": null, \"problems\": [], \"error\": " +
               json_string(side.failure->message) + "}";
    }
    return "{\"path\": " + json_string(side.path) + ", " + json_report_fields(side.report) +
           ", \"problems\": [" + json_items(side.report.problems) + "], \"error\": null}";
}

std::string json_number_or_null(bool present, std::uint64_t value) {
    return present ? std::to_string(value) : "null";
}

std::string json_change(const EntryChange& change) {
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

// A file's size as a message says it: "1 byte", "more than 8388608 bytes".
std::string size_of(const DiffSide& side) {
    return side.report.size_exact ? byte_count(side.report.size)
                                  : "more than " + byte_count(side.report.size);
}

// True when all of the file was read: it ended where romdir read it to.
bool read_to_its_end(const DiffSide& side) {
    return side.whole || (side.report.size_exact && side.report.size == side.bytes.size());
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

ImageDiff diff_images(const DiffSide& old_image, const DiffSide& new_image) {
    ImageDiff diff;
    std::vector<bool> matched(old_image.report.programs.size(), false);
    const std::vector<ProgramEntry>& programs = new_image.report.programs;
    for (std::size_t k = 0; k < programs.size(); ++k) {
        const ProgramEntry& now = programs[k];
        const auto nth = static_cast<std::size_t>(
            std::count_if(programs.begin(), programs.begin() + static_cast<std::ptrdiff_t>(k),
                          [&](const ProgramEntry& p) { return p.name == now.name; }));
        const ProgramEntry* before = nth_named(old_image.report, now.name, nth);
        EntryChange change{EntryChange::Kind::added, now.name, 0, now.index, 0,
                           now.start_sector,         0};
        if (before != nullptr) {
            matched[static_cast<std::size_t>(before - old_image.report.programs.data())] = true;
            change.old_entry = before->index;
            change.old_sector = before->start_sector;
            const std::optional<std::uint64_t> differs =
                first_difference(program_bytes(old_image, *before), program_bytes(new_image, now));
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
    for (std::size_t k = 0; k < matched.size(); ++k) {
        if (!matched[k]) {
            const ProgramEntry& gone = old_image.report.programs[k];
            diff.changes.push_back(
                {EntryChange::Kind::removed, gone.name, gone.index, 0, gone.start_sector, 0, 0});
        }
    }
    if (diff.changes.empty()) {
        diff.elsewhere = first_difference(old_image.image(), new_image.image());
    }
    return diff;
}

ByteComparison compare_bytes(const DiffSide& a, const DiffSide& b) {
    ByteComparison comparison;
    if (a.failure || b.failure) {
        return comparison;
    }
    // A byte that differs, or where the shorter one ended.
    comparison.offset = first_difference(a.bytes, b.bytes);
    if (comparison.offset) {
        return comparison;
    }
    if (read_to_its_end(a) && read_to_its_end(b)) {
        comparison.same = true;
    } else if (read_to_its_end(a) || read_to_its_end(b)) {
        comparison.offset = a.bytes.size();  // where the one that ended there ends
    } else {
        comparison.unread_rest = true;  // both read as far as romdir reads
    }
    return comparison;
}

DiffVerdict diff_files(const DiffSide& old_image, const DiffSide& new_image) {
    DiffVerdict verdict;
    verdict.bytes = compare_bytes(old_image, new_image);
    if (old_image.sound() && new_image.sound()) {
        verdict.by_entries = true;
        verdict.entries = diff_images(old_image, new_image);
        verdict.other_rest = rest_departs(old_image.report) || rest_departs(new_image.report);
    }
    return verdict;
}

std::string text_diff(const DiffSide& old_image, const DiffSide& new_image,
                      const DiffVerdict& verdict, bool all_problems) {
    std::string text;
    for (const DiffSide* side : {&old_image, &new_image}) {
        if (side->failure) {
            continue;  // said on standard error
        }
        text += side->path + ": " + header_line(side->report) + "\n" +
                problem_text(side->path, side->report, all_problems);
    }
    if (old_image.failure || new_image.failure) {
        return text;
    }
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
    return "{\"old\": " + json_side(old_image) + ",\n \"new\": " + json_side(new_image) +
           ",\n \"same\": " + (verdict.bytes.same ? "true" : "false") +
           ",\n \"same_image\": " + (verdict.same_and_sound() ? "true" : "false") +
           ",\n \"changes\": [" + changes + (changes.empty() ? "]" : "\n ]") +
           ",\n \"elsewhere\": " +
           (entries.elsewhere ? std::to_string(*entries.elsewhere) : "null") + ",\n \"offset\": " +
           (verdict.bytes.offset ? std::to_string(*verdict.bytes.offset) : "null") +
           ",\n \"unread_rest\": " + (verdict.bytes.unread_rest ? "true" : "false") + "}\n";
}

}  // namespace rompack::inspect
