/*
 * Finishes an image that already holds its file area by filling it up, cutting off the tail and
 * putting the directory there. write_directory runs pad_file_until_directory first and appends to
 * what that leaves. The image thus grows from the area to its full size, shrinks by the directory
 * region and ends at full size again, with invariants on each of these sizes.
 */
#include "image/directory.h"

#include "common/invariant.h"
#include "image/layout.h"
#include "input/config.h"

namespace rompack {

std::int64_t pad_file_until_directory(std::string_view modus,
                                      const std::vector<FileContent>& contents,
                                      ImagePieces& image) {
    const ModeConfig config = get_config(modus);
    const std::uint64_t directory_size = directory_region_size(config);
    ROMPACK_INVARIANT(directory_size <= config.padding_size);

    const std::uint64_t area = file_area_size(config, contents);
    ROMPACK_INVARIANT(image.size() == area);
    ROMPACK_INVARIANT(area <= config.final_file_size);
    const std::int64_t free = free_blocks(config, area);

    // A full image gets no fill, so the directory has to take the end of the last file's zero
    // fill; this is checked before the cut.
    if (area == config.final_file_size) {
        check_directory_fits(config, contents);
    } else {
        image.append_zeros(config.final_file_size - area);
    }
    ROMPACK_INVARIANT(image.size() == config.final_file_size);

    // The bytes cut off are zeros: the cut checks that.
    image.cut(config.final_file_size - directory_size);
    ROMPACK_INVARIANT(image.size() == config.final_file_size - directory_size);
    return free;
}

std::int64_t write_directory(std::string_view modus, const std::vector<FileContent>& contents,
                             ImagePieces& image) {
    const ModeConfig config = get_config(modus);
    const std::int64_t free = pad_file_until_directory(modus, contents, image);
    image.append_kept(directory_region(modus, contents));
    ROMPACK_INVARIANT(image.size() == config.final_file_size);
    return free;
}

}  // namespace rompack
