#pragma once

#include <string_view>
#include <vector>

#include "common/file_content.h"

namespace rompack {

// Writes the file area of `contents`, in their order, into the empty buffer
// `image`: each file from a block boundary, followed by its zero fill. Gives
// back the same records, moved in, with their starting sectors. Raises
// InputError "fitting all files results in {size_kb} kb, which is more than
// the {max_kb} kb allowed" when the file area would be larger than the image,
// judged from the sizes alone before anything is written.
std::vector<FileContent> write_files_with_padding(std::string_view modus,
                                                  std::vector<FileContent> contents, Bytes& image);

}  // namespace rompack
