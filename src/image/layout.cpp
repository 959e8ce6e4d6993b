/*
 * Works out where files, their zero fill and the directory lie in an image, and builds the
 * directory's bytes. Placement, area sizes and the directory check all rest on the same zero fill
 * length, so they agree on block boundaries. An area's size comes from placed records or from
 * lengths alone, and the refusals turn it into a message or an empty Outcome. An area must pass
 * file_area_refusal before free_blocks is asked about it.
 */
#include "image/layout.h"

#include <algorithm>

#include "common/error.h"
#include "common/invariant.h"
#include "image/directory_entry.h"

namespace rompack {

namespace {

constexpr std::uint8_t unused_entry_byte = 0xE5;

}  // namespace

std::uint64_t zero_fill_length(const ModeConfig& config, std::uint64_t length) {
    return config.padding_size - length % config.padding_size;
}

std::vector<FileContent> place_files(const ModeConfig& config, std::vector<FileContent> contents) {
    std::vector<FileContent> placed;
    placed.reserve(contents.size());
    std::uint64_t offset = 0;
    for (FileContent& file : contents) {
        // Exact, since each offset is a whole number of blocks: after a first file of 5000 bytes
        // the offset is 8192, so sector 64.
        const auto sector = static_cast<std::int64_t>(offset / config.sector_size);
        // Read before the next statement moves the content away.
        const std::uint64_t length = file.content.size();
        placed.push_back({std::move(file.filename), std::move(file.content), sector});
        offset += length + zero_fill_length(config, length);
    }
    return placed;
}

std::uint64_t file_area_size(const ModeConfig& config, const std::vector<FileContent>& placed) {
    if (placed.empty()) {
        return 0;
    }
    const FileContent& last = placed.back();
    const std::uint64_t length = last.content.size();
    return static_cast<std::uint64_t>(last.starting_sector) * config.sector_size + length +
           zero_fill_length(config, length);
}

std::uint64_t padded_length(const ModeConfig& config, std::uint64_t length) {
    const std::uint64_t fill = zero_fill_length(config, length);
    // Compared before adding, because a wrapped sum would look like a small file that fits.
    return length > UINT64_MAX - fill ? UINT64_MAX : length + fill;
}

std::uint64_t file_area_of(const ModeConfig& config, std::span<const std::uint64_t> lengths) {
    std::uint64_t area = 0;
    for (const std::uint64_t length : lengths) {
        const std::uint64_t padded = padded_length(config, length);
        // Once at the largest number the sum stays there, so the area is still refused.
        area = padded > UINT64_MAX - area ? UINT64_MAX : area + padded;
    }
    return area;
}

std::string kib_with_one_decimal(std::uint64_t bytes) {
    // Cuts off further decimals, not rounding: 1535 bytes give "1.4".
    return std::to_string(bytes / 1024) + "." + std::to_string(bytes % 1024 * 10 / 1024);
}

Outcome file_area_refusal(const ModeConfig& config, std::uint64_t area_size) {
    if (area_size <= config.final_file_size) {
        return {};
    }
    return Failure{"fitting all files results in " + kib_with_one_decimal(area_size) +
                   " kb, which is more than the " + kib_with_one_decimal(config.final_file_size) +
                   " kb allowed"};
}

std::int64_t free_blocks(const ModeConfig& config, std::uint64_t area_size) {
    std::int64_t free = static_cast<std::int64_t>(blocks_in_image(config)) -
                        static_cast<std::int64_t>(area_size / config.padding_size);
    // Sets aside the directory's block. In M048, with 64 blocks, areas of 63 and 64 blocks both
    // give 0.
    if (free > 0) {
        --free;
    }
    ROMPACK_INVARIANT(free >= 0);
    return free;
}

bool directory_fits(const ModeConfig& config, std::uint64_t area_size, std::uint64_t last_length) {
    // A smaller area leaves at least one whole block. A full M048 image needs 512 bytes of fill,
    // so a last length mod 4096 of at most 3584.
    return area_size < config.final_file_size ||
           zero_fill_length(config, last_length) >= directory_region_size(config);
}

bool directory_fits(const ModeConfig& config, const std::vector<FileContent>& placed) {
    return placed.empty() ||
           directory_fits(config, file_area_size(config, placed), placed.back().content.size());
}

Outcome directory_refusal(const ModeConfig& config, std::uint64_t area_size,
                          std::uint64_t last_length) {
    if (directory_fits(config, area_size, last_length)) {
        return {};
    }
    return Failure{"cannot fit directory :/"};
}

Bytes directory_region(std::string_view modus, const std::vector<FileContent>& placed) {
    const ModeConfig config = get_config(modus);
    // With more records, the resize below would cut off entries.
    ROMPACK_INVARIANT(placed.size() <= config.max_number_of_files);
    Bytes region;
    region.reserve(static_cast<std::size_t>(directory_region_size(config)));
    for (const FileContent& file : placed) {
        const DirectoryEntry entry = create_directory_entry(modus, file);
        region.insert(region.end(), entry.begin(), entry.end());
    }
    region.resize(static_cast<std::size_t>(directory_region_size(config)), unused_entry_byte);
    return region;
}

}  // namespace rompack
