#pragma once

#include <span>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/file_content.h"
#include "input/config.h"

// The arithmetic of the image format, apart from any file, so that writing an
// image and reading one back agree on every offset.
namespace rompack {

// Zero bytes after a file of `length` bytes up to the next block boundary:
// 4096 - (length mod 4096), so a whole number of blocks (and an empty file)
// is followed by one whole block of zeros.
std::uint64_t zero_fill_length(const ModeConfig& config, std::uint64_t length);

// The records in the same order with their starting sectors set, each file
// starting where the previous one's zero fill ends. The records are moved in.
std::vector<FileContent> place_files(const ModeConfig& config, std::vector<FileContent> contents);

// Bytes of the file area of placed records: where the last one's fill ends.
std::uint64_t file_area_size(const ModeConfig& config, const std::vector<FileContent>& placed);

// Bytes that a file of `length` bytes takes in the file area: its own and
// its zero fill; the largest number for a length too large to say.
std::uint64_t padded_length(const ModeConfig& config, std::uint64_t length);

// Bytes of the file area of files of `lengths`, each with its zero fill,
// from their sizes alone; the largest number for an area too large to say.
std::uint64_t file_area_of(const ModeConfig& config, std::span<const std::uint64_t> lengths);

// Why rompack refuses a file area of `area_size` bytes (its message, which
// gives both sizes in KiB), or nothing when the area is no larger than the
// image.
Outcome file_area_refusal(const ModeConfig& config, std::uint64_t area_size);

// Blocks left free by a file area of `area_size` bytes, not counting the last
// block, which holds the directory; 0 for a full image.
std::int64_t free_blocks(const ModeConfig& config, std::uint64_t area_size);

// True when the directory region fits: always when the file area is smaller
// than the image, and for a full image only in the last file's zero fill.
bool directory_fits(const ModeConfig& config, const std::vector<FileContent>& placed);

// The same for a file area of `area_size` bytes whose last file has
// `last_length` bytes.
bool directory_fits(const ModeConfig& config, std::uint64_t area_size, std::uint64_t last_length);

// Why rompack refuses a file area of `area_size` bytes, whose last file has
// `last_length` bytes, for its directory (the message), or nothing when the
// directory fits.
Outcome directory_refusal(const ModeConfig& config, std::uint64_t area_size,
                          std::uint64_t last_length);

// The whole directory region: one entry for each placed record in order, then
// unused entries of 0xE5 up to max_number_of_files.
Bytes directory_region(std::string_view modus, const std::vector<FileContent>& placed);

// A size in bytes as KiB with one decimal, as "260.0".
std::string kib_with_one_decimal(std::uint64_t bytes);

}  // namespace rompack
