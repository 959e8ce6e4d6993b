#include "inspect/diff.h"

#include <algorithm>
#include <array>

#include "inspect/listing.h"
#include "inspect/printable.h"

namespace rompack::inspect {

namespace {

// The bytes of a program's recorded length, cut at the image's end.
std::span<const std::uint8_t> program_bytes(const DiffSide& side, const ProgramEntry& program) {
    const std::uint64_t start = std::min<std::uint64_t>(program.offset, side.bytes.size());
    const std::uint64_t length =
        std::min<std::uint64_t>(program.recorded_length, side.bytes.size() - start);
    return side.bytes.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

// The first offset at which the two differ, or nothing when they are the same.
std::optional<std::uint64_t> first_difference(std::span<const std::uint8_t> a,
                                              std::span<const std::uint8_t> b) {
    const std::size_t common = std::min(a.size(), b.size());
    const auto at =
        std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(common), b.begin());
    const auto offset = static_cast<std::uint64_t>(at.first - a.begin());
    if (offset == common && a.size() == b.size()) {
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
            return line + "first at byte " + std::to_string(change.offset) + " of the program, " +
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
        return both + " are the same";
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
    const ImageReport& report = side.report;
    return "{\"path\": " + json_string(side.path) +
           ", \"size\": " + (report.size_exact ? std::to_string(report.size) : "null") +
           ", \"mode\": " +
           (report.modus.empty() ? std::string("null") : json_string(report.modus)) +
           ", \"crc32\": " +
           (report.whole ? "\"" + hex(report.crc32, 8, false) + "\"" : std::string("null")) +
           ", \"entries_used\": " + std::to_string(report.programs.size()) +
           ", \"blocks_free\": " + std::to_string(report.blocks_free) +
           ", \"blocks_total\": " + std::to_string(report.blocks_total) + "}";
}

std::string json_change(const EntryChange& change) {
    std::string out =
        "{\"change\": \"" + kind_name(change.kind) + "\", \"name\": " + json_string(change.name);
    if (change.kind != EntryChange::Kind::added) {
        out += ", \"old_entry\": " + std::to_string(change.old_entry) +
               ", \"old_sector\": " + std::to_string(change.old_sector);
    }
    if (change.kind != EntryChange::Kind::removed) {
        out += ", \"new_entry\": " + std::to_string(change.new_entry) +
               ", \"new_sector\": " + std::to_string(change.new_sector);
    }
    if (change.kind == EntryChange::Kind::changed) {
        out += ", \"offset\": " + std::to_string(change.offset);
    }
    return out + "}";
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
        diff.elsewhere = first_difference(old_image.bytes, new_image.bytes);
        // Images too large to read are told apart by their sizes alone.
        if (!diff.elsewhere && old_image.report.size != new_image.report.size) {
            diff.elsewhere = std::min(old_image.report.size, new_image.report.size);
        }
    }
    return diff;
}

std::string text_diff(const DiffSide& old_image, const DiffSide& new_image, const ImageDiff& diff) {
    std::string text = old_image.path + ": " + header_line(old_image.report) + "\n" +
                       new_image.path + ": " + header_line(new_image.report) + "\n";
    for (const EntryChange& change : diff.changes) {
        text += change_line(old_image, new_image, change) + "\n";
    }
    return text + summary_line(old_image, new_image, diff) + "\n";
}

std::string json_diff(const DiffSide& old_image, const DiffSide& new_image, const ImageDiff& diff) {
    std::string changes;
    for (const EntryChange& change : diff.changes) {
        changes += (changes.empty() ? "\n   " : ",\n   ") + json_change(change);
    }
    return "{\"old\": " + json_side(old_image) + ",\n \"new\": " + json_side(new_image) +
           ",\n \"same\": " + (diff.same() ? "true" : "false") + ",\n \"changes\": [" + changes +
           (changes.empty() ? "]" : "\n ]") +
           ",\n \"elsewhere\": " + (diff.elsewhere ? std::to_string(*diff.elsewhere) : "null") +
           "}\n";
}

}  // namespace rompack::inspect
