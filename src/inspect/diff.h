#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "inspect/image_check.h"

// What changed from one image to another, entry by entry, as a user who
// burnt the first and builds the second asks: which programs were added,
// removed, changed or moved. Nothing here reads a file.
namespace rompack::inspect {

// One image of the two, as it was read.
struct DiffSide {
    std::string path;
    ImageReport report;
    std::span<const std::uint8_t> bytes;
};

// One program that is not the same in both.
struct EntryChange {
    enum class Kind { added, removed, changed, moved };
    Kind kind = Kind::changed;
    std::string name;
    int old_entry = 0;  // its entry in the old image, 0 when added
    int new_entry = 0;  // its entry in the new image, 0 when removed
    std::uint32_t old_sector = 0;
    std::uint32_t new_sector = 0;
    std::uint64_t offset = 0;  // changed: the first byte of the program that differs
};

// What differs between two images.
struct ImageDiff {
    std::vector<EntryChange> changes;  // in the new image's order, the removed ones last
    // With the same programs, the first offset at which the images differ
    // outside them (in a fill, the zeros before the directory, the directory).
    std::optional<std::uint64_t> elsewhere;
    bool same() const { return changes.empty() && !elsewhere; }
};

// Compares the images entry by entry, whatever their modes: programs are
// matched by name, the n-th of a name in the old image with the n-th in the
// new one; a program's bytes are those of its recorded length. One of the
// same bytes is moved when its entry or its start sector differs. Never
// throws but std::bad_alloc.
ImageDiff diff_images(const DiffSide& old_image, const DiffSide& new_image);

// The diff as text: a line for each image as romdir lists it, a line for
// each change, and a last line that says whether they are the same. Never
// throws but std::bad_alloc.
std::string text_diff(const DiffSide& old_image, const DiffSide& new_image, const ImageDiff& diff);

// The diff as one JSON object: old and new (path, size, mode, crc32,
// entries_used, blocks_free, blocks_total), same, changes (change, name,
// old_entry, new_entry, old_sector, new_sector, offset as they apply) and
// elsewhere (an offset or null). Never throws but std::bad_alloc.
std::string json_diff(const DiffSide& old_image, const DiffSide& new_image, const ImageDiff& diff);

}  // namespace rompack::inspect
