#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rompack {

// The raw bytes of a program file or of a piece of an image.
using Bytes = std::vector<std::uint8_t>;

// Bytes that someone else owns, read in place.
using ByteView = std::span<const std::uint8_t>;

// The sector value of a record whose file has not been placed in an image yet.
inline constexpr std::int64_t unplaced_sector = -1;

// One program file: the name stored in the directory, the whole file, and the
// 128-byte sector of the image at which its data begins (unplaced_sector until
// the file area is written). Records are made once and not changed afterwards.
struct FileContent {
    std::string filename;
    Bytes content;
    std::int64_t starting_sector = unplaced_sector;
};

}  // namespace rompack
