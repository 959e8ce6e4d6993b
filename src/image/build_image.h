#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/file_content.h"

namespace rompack {

// A whole image, with the records in image order and their starting sectors.
struct BuiltImage {
    Bytes bytes;
    std::vector<FileContent> placed;
    std::int64_t free_blocks;
};

// The image of `contents` in mode `modus`, built in memory by the steps in
// their order: move_smallest_file_to_back, write_files_with_padding and
// write_directory. Raises their InputErrors ("fitting all files results in
// ..." and "cannot fit directory :/").
BuiltImage build_image(std::string_view modus, std::vector<FileContent> contents);

}  // namespace rompack
