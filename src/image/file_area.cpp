#include "image/file_area.h"

#include <array>

#include "common/file_system.h"
#include "common/input_error.h"
#include "image/layout.h"
#include "input/config.h"

namespace rompack {

namespace {

// A zero fill is never longer than one block, so every fill of the file area
// can point into this one buffer.
constexpr std::array<std::uint8_t, padding_size> zero_block{};

}  // namespace

std::string kib_with_one_decimal(std::uint64_t bytes) {
    return std::to_string(bytes / 1024) + "." + std::to_string(bytes % 1024 * 10 / 1024);
}

std::vector<FileContent> write_files_with_padding(std::string_view modus,
                                                  std::vector<FileContent> contents,
                                                  const std::string& outputfile) {
    const ModeConfig config = get_config(modus);
    file_system::remove_file(outputfile);

    std::vector<FileContent> placed = place_files(config, std::move(contents));
    std::vector<file_system::ByteView> pieces;
    pieces.reserve(2 * placed.size());
    for (const FileContent& file : placed) {
        pieces.emplace_back(file.content);
        const auto fill = static_cast<std::size_t>(zero_fill_length(config, file.content.size()));
        pieces.emplace_back(zero_block.data(), fill);
    }
    file_system::create_file(outputfile, pieces);

    const std::uint64_t area = file_area_size(config, placed);
    if (area > config.final_file_size) {
        throw InputError("fitting all files results in " + kib_with_one_decimal(area) +
                         " kb, which is more than the " +
                         kib_with_one_decimal(config.final_file_size) + " kb allowed");
    }
    return placed;
}

}  // namespace rompack
