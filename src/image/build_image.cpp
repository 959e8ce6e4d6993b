#include "image/build_image.h"

#include "common/invariant.h"
#include "image/directory.h"
#include "image/file_area.h"
#include "image/layout.h"
#include "image/placement.h"

namespace rompack {

BuiltImage build_image(std::string_view modus, std::vector<FileContent> contents) {
    move_smallest_file_to_back(modus, contents);
    BuiltImage image{{}, {}, 0};
    image.placed = write_files_with_padding(modus, std::move(contents), image.pieces);
    image.free_blocks = write_directory(modus, image.placed, image.pieces);
    return image;
}

BuiltImage build_image(std::string_view modus, std::vector<FileContent> contents,
                       std::span<const std::uint64_t> unread_lengths) {
    if (!unread_lengths.empty()) {
        const ModeConfig config = get_config(modus);
        const auto padded = [&](std::uint64_t length) {
            return length + zero_fill_length(config, length);
        };
        // Saturating: the sizes of files that cannot fit may be anything.
        std::uint64_t area = 0;
        const auto add = [&](std::uint64_t length) {
            const std::uint64_t more =
                length > UINT64_MAX - config.padding_size ? UINT64_MAX : padded(length);
            area = more > UINT64_MAX - area ? UINT64_MAX : area + more;
        };
        for (const FileContent& file : contents) {
            add(file.content.size());
        }
        for (const std::uint64_t length : unread_lengths) {
            add(length);
        }
        // They were left unread because the programs' bytes alone were more
        // than the image holds.
        ROMPACK_INVARIANT(area > config.final_file_size);
        check_file_area_size(config, area);
    }
    return build_image(modus, std::move(contents));
}

}  // namespace rompack
