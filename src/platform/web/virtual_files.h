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
// False when a folder is in the way.
bool put(std::string_view path, Bytes bytes);

// Puts a file of `size` bytes whose bytes the page did not read, as put
// does: every run judges it by its size (a program larger than an image, an
// image larger than romdir reads), and a read of it fails with EFBIG.
bool put_unread(std::string_view path, std::uint64_t size);

// The bytes of the file at `path`, or nothing when no file is there (or only
// its size, put_unread's).
std::optional<ByteView> get(std::string_view path);

// Removes the file at `path`, if one is there; a folder stays.
void remove(std::string_view path);

// The paths of every file, in order, as "folder/name" without a leading "/".
std::vector<std::string> files();

// A file and its number, which it gets when it is made (put, or created by a
// run) and keeps until it is replaced or removed: a file made later has a
// larger one.
struct NumberedFile {
    std::string path;
    std::uint64_t number = 0;
};

// Every file with its number, in the order of files().
std::vector<NumberedFile> numbered_files();

// The paths of every folder, in order, as files() gives those of files.
std::vector<std::string> folders();

// Removes every file and folder.
void clear();

}  // namespace rompack::virtual_files
