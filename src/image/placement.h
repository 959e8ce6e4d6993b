#pragma once

#include <string_view>
#include <vector>

#include "common/file_content.h"

namespace rompack {

// Swaps the file with the smallest length mod 4096 (the first of equals) with
// the last file, so that the file placed last has the longest zero fill, where
// a full image keeps its directory. All other files keep their places.
void move_smallest_file_to_back(std::string_view modus, std::vector<FileContent>& contents);

}  // namespace rompack
