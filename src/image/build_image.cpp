#include "image/build_image.h"

#include "common/input_error.h"
#include "common/invariant.h"
#include "image/directory.h"
#include "image/file_area.h"
#include "image/layout.h"
#include "image/placement.h"

namespace rompack {

namespace {

// `a` + `b`, or the largest number where that is too large to say.
std::uint64_t saturated_sum(std::uint64_t a, std::uint64_t b) {
    return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

// The bytes that the files take in the file area, each with its zero fill,
// from their sizes alone.
std::uint64_t area_of(const ModeConfig& config, const std::vector<FileContent>& contents) {
    std::uint64_t area = 0;
    for (const FileContent& file : contents) {
        area = saturated_sum(area, padded_length(config, file.content.size()));
    }
    return area;
}

}  // namespace

ImageOrRefusal try_build_image(std::string_view modus, std::vector<FileContent> contents) {
    const ModeConfig config = get_config(modus);
    move_smallest_file_to_back(modus, contents);
    // The two size checks of the steps, from the sizes alone, before them.
    const std::uint64_t area = area_of(config, contents);
    if (Outcome refusal = file_area_refusal(config, area)) {
        return {std::nullopt, std::move(refusal)};
    }
    if (!contents.empty()) {
        if (Outcome refusal = directory_refusal(config, area, contents.back().content.size())) {
            return {std::nullopt, std::move(refusal)};
        }
    }
    BuiltImage image{{}, {}, 0};
    image.placed = write_files_with_padding(modus, std::move(contents), image.pieces);
    image.free_blocks = write_directory(modus, image.placed, image.pieces);
    return {std::move(image), std::nullopt};
}

BuiltImage build_image(std::string_view modus, std::vector<FileContent> contents) {
    ImageOrRefusal built = try_build_image(modus, std::move(contents));
    if (built.refusal) {
        throw InputError(std::move(built.refusal->message));
    }
    return std::move(*built.image);
}

BuiltImage build_image(std::string_view modus, std::vector<FileContent> contents,
                       std::span<const std::uint64_t> unread_lengths) {
    if (!unread_lengths.empty()) {
        const ModeConfig config = get_config(modus);
        std::uint64_t area = area_of(config, contents);
        for (const std::uint64_t length : unread_lengths) {
            area = saturated_sum(area, padded_length(config, length));
        }
        // They were left unread because the programs' bytes alone were more
        // than the image holds.
        ROMPACK_INVARIANT(area > config.final_file_size);
        check_file_area_size(config, area);
    }
    return build_image(modus, std::move(contents));
}

}  // namespace rompack
