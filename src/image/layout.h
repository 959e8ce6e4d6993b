#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Raises InputError "fitting all files results in {size_kb} kb, which is
// more than the {max_kb} kb allowed" when a file area of `area_size` bytes is
// larger than the image.
void check_file_area_size(const ModeConfig& config, std::uint64_t area_size);

// Blocks left free by a file area of `area_size` bytes, not counting the last
// block, which holds the directory; 0 for a full image.
std::int64_t free_blocks(const ModeConfig& config, std::uint64_t area_size);

// True when the directory region fits: always when the file area is smaller
// than the image, and for a full image only in the last file's zero fill.
bool directory_fits(const ModeConfig& config, const std::vector<FileContent>& placed);

// Raises InputError "cannot fit directory :/" unless the directory fits.
void check_directory_fits(const ModeConfig& config, const std::vector<FileContent>& placed);

// The whole directory region: one entry for each placed record in order, then
// unused entries of 0xE5 up to max_number_of_files.
Bytes directory_region(std::string_view modus, const std::vector<FileContent>& placed);

// A size in bytes as KiB with one decimal, as "260.0".
std::string kib_with_one_decimal(std::uint64_t bytes);

}  // namespace rompack
