#pragma once

// What rompack makes of a rebuild's list, checked with rompack's own rules
// from the list text on: shared by the rebuild tests and the fuzz target.
#include <cstdint>
#include <span>
#include <string>

#include "common/file_content.h"
#include "image/build_image.h"
#include "inspect/image_check.h"
#include "inspect/rebuild.h"

namespace rompack::testing {

// The image rompack writes from the rebuild's list, each entry read as the
// extracted file of that name holds it (the image's bytes at the program's
// offset, of the rebuild's length), and the free blocks of its report; or,
// in `refusal`, the message with which rompack refuses the list.
struct Rebuilt {
    Bytes bytes;
    std::int64_t free_blocks = 0;
    std::string refusal;
};
Rebuilt rebuild_with_rompack(const inspect::ImageReport& report,
                             std::span<const std::uint8_t> image, const inspect::Rebuild& rebuild);

// "" when rompack rebuilds `image` from the rebuild's list byte for byte with
// `free_blocks` free, else what differs.
std::string check_rebuild(const inspect::ImageReport& report, std::span<const std::uint8_t> image,
                          const inspect::Rebuild& rebuild, std::int64_t free_blocks);

// The free blocks that romdir counts in the image `built` of mode `modus`:
// rompack's report, unless another job gives the same bytes, the program
// placed last padded with zeros to a whole number of blocks, as when that
// program's length mod 4096 is 3969 or more: then that job's report, as the
// last program is read as the whole-block one.
std::int64_t free_blocks_as_read(const BuiltImage& built, const std::string& modus);

}  // namespace rompack::testing
