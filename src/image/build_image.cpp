/*
 * Builds a whole image from the files' contents: the file area first, zeros after it, and the
 * directory at the very end. The steps share one ImagePieces and must run in order, as each checks
 * the size that the one before left. Every step looks up the configuration again, so all must be
 * given the same modus. A set of files that does not fit comes back as a Failure, while a broken
 * size rule is caught by ROMPACK_INVARIANT.
 */
#include "image/build_image.h"

#include <utility>

#include "common/invariant.h"
#include "image/layout.h"
#include "input/config.h"

namespace rompack {

namespace {

// The bytes that the files and the programs of `unread_lengths` take in
// the file area, each with its zero fill, from their sizes alone.
std::uint64_t area_of(const ModeConfig& config, const std::vector<FileContent>& contents,
                      std::span<const std::uint64_t> unread_lengths = {}) {
    // Only lengths go into the sum, so programs whose bytes were never read can be counted along
    // with the files at hand.
    std::vector<std::uint64_t> lengths;
    lengths.reserve(contents.size() + unread_lengths.size());
    for (const FileContent& file : contents) {
        lengths.push_back(file.content.size());
    }
    lengths.insert(lengths.end(), unread_lengths.begin(), unread_lengths.end());
    return file_area_of(config, lengths);
}

}  // namespace

// Compares what each size leaves over a multiple of padding_size, not the sizes: with a padding of
// 1000, a file of 2100 bytes (100 over) is chosen before one of 900. On a tie the earlier file
// wins. The chosen file trades places with the last one, and the others keep their order.
void move_smallest_file_to_back(std::string_view modus, std::vector<FileContent>& contents) {
    if (contents.empty()) {
        return;
    }
    const ModeConfig config = get_config(modus);
    std::size_t chosen = 0;
    for (std::size_t k = 1; k < contents.size(); ++k) {
        if (contents[k].content.size() % config.padding_size <
            contents[chosen].content.size() % config.padding_size) {
            chosen = k;
        }
    }
    if (chosen != contents.size() - 1) {
        std::swap(contents[chosen], contents.back());
    }
}

Expected<std::vector<FileContent>> write_files_with_padding(std::string_view modus,
                                                            std::vector<FileContent> contents,
                                                            ImagePieces& image) {
    const ModeConfig config = get_config(modus);
    ROMPACK_INVARIANT(image.size() == 0);
    const std::uint64_t area = area_of(config, contents);
    // Refused before anything is appended, so the image is still empty when this fails.
    if (Outcome refusal = file_area_refusal(config, area)) {
        return std::move(*refusal);
    }
    std::vector<FileContent> placed = place_files(config, std::move(contents));
    // Placing the files must not change the area that was just accepted.
    ROMPACK_INVARIANT(file_area_size(config, placed) == area);
    for (const FileContent& file : placed) {
        // The directory is made from the placed files, so each file's starting sector must be
        // where its bytes really begin. The cast makes the product 64 bits wide.
        ROMPACK_INVARIANT(static_cast<std::uint64_t>(file.starting_sector) * config.sector_size ==
                          image.size());
        image.append(file.content);
        image.append_zeros(zero_fill_length(config, file.content.size()));
    }
    ROMPACK_INVARIANT(image.size() == area);
    return placed;
}

Expected<std::int64_t> pad_file_until_directory(std::string_view modus,
                                                const std::vector<FileContent>& contents,
                                                ImagePieces& image) {
    const ModeConfig config = get_config(modus);
    const std::uint64_t directory_size = directory_region_size(config);
    ROMPACK_INVARIANT(directory_size <= config.padding_size);

    const std::uint64_t area = file_area_size(config, contents);
    ROMPACK_INVARIANT(image.size() == area);
    ROMPACK_INVARIANT(area <= config.final_file_size);
    // With no files there is no last file to ask about, and back() on an empty vector is
    // undefined.
    if (!contents.empty()) {
        if (Outcome refusal = directory_refusal(config, area, contents.back().content.size())) {
            return std::move(*refusal);
        }
    }
    // Filling up to the full size and then cutting also covers an area that reaches into the
    // directory's place. With a final size of 1000 and a directory of 30, an area of 980 gets 20
    // zeros, and the cut to 970 takes those and 10 bytes of the last file's zero fill.
    image.append_zeros(config.final_file_size - area);
    // The bytes cut off are zeros: the cut checks that.
    image.cut(config.final_file_size - directory_size);
    return free_blocks(config, area);
}

Expected<std::int64_t> write_directory(std::string_view modus,
                                       const std::vector<FileContent>& contents,
                                       ImagePieces& image) {
    // The directory goes in only after this succeeds, since it must start exactly directory_size
    // bytes before the image's end.
    Expected<std::int64_t> free = pad_file_until_directory(modus, contents, image);
    if (free) {
        image.append_kept(directory_region(modus, contents));
        ROMPACK_INVARIANT(image.size() == get_config(modus).final_file_size);
    }
    return free;
}

Expected<BuiltImage> build_image(std::string_view modus, std::vector<FileContent> contents) {
    move_smallest_file_to_back(modus, contents);
    BuiltImage image{{}, {}, 0};
    Expected<std::vector<FileContent>> placed =
        write_files_with_padding(modus, std::move(contents), image.pieces);
    if (!placed) {
        return std::move(placed.failure());
    }
    // The directory is written from the placed files, not from the caller's list, which was moved
    // away above.
    image.placed = std::move(*placed);
    const Expected<std::int64_t> free = write_directory(modus, image.placed, image.pieces);
    if (!free) {
        return free.failure();
    }
    image.free_blocks = *free;
    return image;
}

Expected<BuiltImage> build_image(std::string_view modus, std::vector<FileContent> contents,
                                 std::span<const std::uint64_t> unread_lengths) {
    if (!unread_lengths.empty()) {
        const ModeConfig config = get_config(modus);
        const std::uint64_t area = area_of(config, contents, unread_lengths);
        // They were left unread because the programs' bytes alone were more
        // than the image holds.
        Outcome refusal = file_area_refusal(config, area);
        // Unread lengths must always lead to a refusal, as there are no bytes to build those
        // programs from.
        ROMPACK_INVARIANT(refusal);
        return std::move(*refusal);
    }
    return build_image(modus, std::move(contents));
}

}  // namespace rompack
