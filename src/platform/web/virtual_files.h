#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_content.h"

// The web page's files: a small tree in memory that the page fills with what
// the user dropped, and that the programs read and write through the same
// file calls as on a disk (file_calls.cpp beside this). Paths are POSIX paths from the
// tree's root, which is also the working folder; "." and ".." are read as
// written, as no link can make them mean anything else here. Web builds only.
namespace rompack::virtual_files {

// Puts a file at `path`, replacing any file there and making its folders.
// False when a folder is in the way. Raises std::bad_alloc.
bool put(std::string_view path, Bytes bytes);

// The bytes of the file at `path`, or nothing when no file is there.
std::optional<ByteView> get(std::string_view path);

// The paths of every file, in order, as "folder/name" without a leading "/".
std::vector<std::string> files();

// Removes every file and folder.
void clear();

}  // namespace rompack::virtual_files
