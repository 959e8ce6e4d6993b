#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/file_content.h"
#include "image/image_pieces.h"

// The image built in memory, by the steps in their order: the placement of
// the files (move_smallest_file_to_back), the file area
// (write_files_with_padding), then the fill and the directory
// (pad_file_until_directory, write_directory). A step that refuses the
// files' sizes gives back rompack's message for it, which is the input's
// fault: the caller that ends the run raises it as an InputError.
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

// Swaps the file with the smallest length mod 4096 (the first of equals) with
// the last file, so that the file placed last has the longest zero fill, where
// a full image keeps its directory. All other files keep their places.
void move_smallest_file_to_back(std::string_view modus, std::vector<FileContent>& contents);

// Writes the file area of `contents`, in their order, into the empty image
// `image`: each file from a block boundary, followed by its zero fill. Gives
// back the same records, moved in, with their starting sectors; `image` views
// their bytes, so it must not outlive them. Refuses a file area larger than
// the image ("fitting all files results in ..."), judged from the sizes alone
// before anything is written.
Expected<std::vector<FileContent>> write_files_with_padding(std::string_view modus,
                                                            std::vector<FileContent> contents,
                                                            ImagePieces& image);

// Fills `image`, which holds the file area of `contents` (placed records, in
// order), with zeros up to the image's size (a full image keeps its size),
// then cuts off the directory region. Gives the free blocks. Refuses a file
// area that fills the image when the last file's zero fill is shorter than
// the directory region ("cannot fit directory :/"), before anything is added.
Expected<std::int64_t> pad_file_until_directory(std::string_view modus,
                                                const std::vector<FileContent>& contents,
                                                ImagePieces& image);

// Completes the image whose file area `image` holds: the fill above, then one
// entry for each file of `contents` and unused entries up to the directory's
// end. Gives the free blocks, or the fill's refusal.
Expected<std::int64_t> write_directory(std::string_view modus,
                                       const std::vector<FileContent>& contents,
                                       ImagePieces& image);

// The image of `contents` in mode `modus`, by the steps in their order, or the
// refusal of the first step that refuses the files' sizes.
Expected<BuiltImage> build_image(std::string_view modus, std::vector<FileContent> contents);

// The image of the program files that a list gives, `contents`, followed by
// programs that were too large to be read, of `unread_lengths`: with any of
// those, the file area's refusal from the sizes alone, as
// write_files_with_padding gives it; else as build_image.
Expected<BuiltImage> build_image(std::string_view modus, std::vector<FileContent> contents,
                                 std::span<const std::uint64_t> unread_lengths);

}  // namespace rompack
