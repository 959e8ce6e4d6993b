#pragma once

// What rompack makes of a rebuild's list, checked with rompack's own reader
// and rules: shared by the rebuild tests and the fuzz target.
#include <cstdint>
#include <span>
#include <string>

#include "common/file_content.h"
#include "image/build_image.h"
#include "inspect/image_check.h"
#include "inspect/rebuild.h"

namespace rompack::testing {

// The image rompack writes from the rebuild's list, and the free blocks of
// its report; or, in `refusal`, the message with which rompack refuses the
// list. The files are written as romdir extracts them, through the file
// layer, into `folder` (each program the image's bytes at its offset, of the
// rebuild's length, and the list), and the list is read by rompack's own
// reader.
struct Rebuilt {
    Bytes bytes;
    std::int64_t free_blocks = 0;
    std::string refusal;
};
Rebuilt rebuild_with_rompack(const inspect::ImageReport& report,
                             std::span<const std::uint8_t> image, const inspect::Rebuild& rebuild,
                             const std::string& folder);

// "" when rompack rebuilds `image` from the rebuild's list, written into
// `folder`, byte for byte with `free_blocks` free, else what differs.
std::string check_rebuild(const inspect::ImageReport& report, std::span<const std::uint8_t> image,
                          const inspect::Rebuild& rebuild, std::int64_t free_blocks,
                          const std::string& folder);

// Where the rebuild gives a program of the job `built` of mode `modus` back
// longer than it went in, which is to invent bytes: what it gives back, or
// "". The last one of an image that is also the image of it padded to a
// whole block is read as padded, and may come back so.
std::string longer_than_it_went_in(const inspect::Rebuild& rebuild, const BuiltImage& built,
                                   const std::string& modus);

// The free blocks that romdir counts in the image `built` of mode `modus`:
// rompack's report, unless another job gives the same bytes, the program
// placed last padded with zeros to a whole number of blocks, as when that
// program's length mod 4096 is 3969 or more: then that job's report, as the
// last program is read as the whole-block one.
std::int64_t free_blocks_as_read(const BuiltImage& built, const std::string& modus);

}  // namespace rompack::testing
