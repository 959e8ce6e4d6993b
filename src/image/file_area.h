#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/file_content.h"

namespace rompack {

// Deletes any file at `outputfile`, creates it afresh and writes the files in
// their order, each followed by its zero fill. Gives back the same records,
// moved in, with their starting sectors. Raises InputError "fitting all files
// results in {size_kb} kb, which is more than the {max_kb} kb allowed" once
// everything is written and the file area is larger than the image (the file
// stays); SystemError when the file cannot be deleted, created or written.
std::vector<FileContent> write_files_with_padding(std::string_view modus,
                                                  std::vector<FileContent> contents,
                                                  const std::string& outputfile);

}  // namespace rompack
