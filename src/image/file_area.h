#pragma once

#include <string_view>
#include <vector>

#include "common/file_content.h"
#include "image/image_pieces.h"

namespace rompack {

// Writes the file area of `contents`, in their order, into the empty image
// `image`: each file from a block boundary, followed by its zero fill. Gives
// back the same records, moved in, with their starting sectors; `image` views
// their bytes, so it must not outlive them. Raises InputError when the file
// area would be larger than the image, judged from the sizes alone before
// anything is written.
std::vector<FileContent> write_files_with_padding(std::string_view modus,
                                                  std::vector<FileContent> contents,
                                                  ImagePieces& image);

}  // namespace rompack
