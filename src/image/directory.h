#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/file_content.h"
#include "image/image_pieces.h"

namespace rompack {

// Fills `image`, which holds the file area of `contents` (placed records, in
// order), with zeros up to the image's size (a full image keeps its size),
// then cuts off the directory region. Gives the free blocks. Raises
// InputError when the file area fills the image and the last file's zero
// fill is shorter than the directory region.
std::int64_t pad_file_until_directory(std::string_view modus,
                                      const std::vector<FileContent>& contents, ImagePieces& image);

// Completes the image whose file area `image` holds: the fit above, then one
// entry for each file of `contents` and unused entries up to the directory's
// end. Gives the free blocks. Raises what the fit raises.
std::int64_t write_directory(std::string_view modus, const std::vector<FileContent>& contents,
                             ImagePieces& image);

}  // namespace rompack
