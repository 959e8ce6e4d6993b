/*
 * Plans the whole file area before writing it, then lets the image confirm the plan: at each file,
 * and once more at the end, the bytes written so far must equal what the layout arithmetic said.
 */
#include "image/file_area.h"

#include "common/invariant.h"
#include "image/layout.h"
#include "input/config.h"

namespace rompack {

std::vector<FileContent> write_files_with_padding(std::string_view modus,
                                                  std::vector<FileContent> contents,
                                                  ImagePieces& image) {
    const ModeConfig config = get_config(modus);
    ROMPACK_INVARIANT(image.size() == 0);
    std::vector<FileContent> placed = place_files(config, std::move(contents));
    const std::uint64_t area = file_area_size(config, placed);
    check_file_area_size(config, area);

    for (const FileContent& file : placed) {
        // For example, a first file of 5000 bytes takes 5000 + 3192 = 8192 bytes, so the next one
        // has sector 64, and 64 * 128 = 8192.
        ROMPACK_INVARIANT(static_cast<std::uint64_t>(file.starting_sector) * config.sector_size ==
                          image.size());
        // The view stays good after the return, since moving a vector leaves its elements where
        // they are.
        image.append(file.content);
        image.append_zeros(zero_fill_length(config, file.content.size()));
    }
    ROMPACK_INVARIANT(image.size() == area);
    return placed;
}

}  // namespace rompack
