#pragma once

#include <cstdint>
#include <span>

#include "common/file_content.h"
#include "inspect/image_check.h"

// The part of an image that one chip of a pair holds. Where a machine takes
// its module's image from two chips, they share it in one of two ways: side
// by side in the address space, one the lower half and one the upper; or on
// a 16-bit bus, one giving the even bytes of each word and one the odd.
namespace rompack::inspect {

// One chip's part of an image.
struct ChipPart {
    enum class Split { halves, bytes };
    Split split = Split::halves;
    int which = 0;  // 0: the lower half or the even bytes; 1: the upper half or the odd bytes
    bool operator==(const ChipPart&) const = default;
};

// The bytes of `image` that a chip of `part` holds, in the chip's order.
Bytes part_of(std::span<const std::uint8_t> image, ChipPart part);

// Where the chip's bytes `span` lie in the image: the bytes of the image
// from the first of them to the last.
ByteSpan in_image(ChipPart part, std::uint64_t image_size, ByteSpan span);

// "lower half", "upper half", "even bytes" or "odd bytes".
const char* part_words(ChipPart part);

// The same as data: "lower_half", "upper_half", "even_bytes" or "odd_bytes".
const char* part_word(ChipPart part);

// "halves" or "bytes".
const char* split_word(ChipPart::Split split);

}  // namespace rompack::inspect
