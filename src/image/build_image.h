#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/file_content.h"
#include "image/image_pieces.h"

namespace rompack {

// A whole image: the records in image order with their starting sectors, and
// the image's bytes, which view the records' own bytes.
struct BuiltImage {
    std::vector<FileContent> placed;
    ImagePieces pieces;
    std::int64_t free_blocks;

    // All the bytes of the image in one buffer.
    Bytes bytes() const { return pieces.flatten(); }
};

// The image of `contents` in mode `modus`, built in memory by the steps in
// their order: move_smallest_file_to_back, write_files_with_padding and
// write_directory. Raises InputError when the files do not fit in the image,
// or the directory does not fit in the last file's zero fill.
BuiltImage build_image(std::string_view modus, std::vector<FileContent> contents);

// The image of the program files that a list gives, `contents`, followed by
// programs that were too large to be read, of `unread_lengths`: with any of
// those, raises InputError from the sizes alone, as write_files_with_padding
// would; else as build_image.
BuiltImage build_image(std::string_view modus, std::vector<FileContent> contents,
                       std::span<const std::uint64_t> unread_lengths);

// The image that build_image gives, or instead the message with which
// rompack refuses the files' sizes, without raising: for a caller that asks
// whether rompack would write an image.
struct ImageOrRefusal {
    std::optional<BuiltImage> image;
    Outcome refusal;
};
ImageOrRefusal try_build_image(std::string_view modus, std::vector<FileContent> contents);

}  // namespace rompack
