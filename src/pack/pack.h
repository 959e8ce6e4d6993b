#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// rompack's mode: a list file packed into its image. Here are the mode's
// request (the list file) and its result; the words that show it are beside
// it (pack_text.h).
namespace rompack {

// What packing a list file made: the image's path and mode, how many
// programs it holds and how many blocks it leaves free.
struct Packed {
    std::string outputfile;
    std::string modus;
    std::size_t count = 0;
    std::int64_t free_blocks = 0;
};

// Packs the list file `list_file`: builds the image in memory and writes it
// to the output path by the file layer's write protocol (files/file_system.h).
// Raises InputError when the input is at fault (nothing on disk has changed
// then), and SystemError when a file cannot be read or written (the output
// path is then as it was, but for a folder that cannot be forced to the disk
// after the rename), and when standard output is one of the files read, or
// the image, where the report would be lost.
Packed pack(const std::string& list_file);

}  // namespace rompack
