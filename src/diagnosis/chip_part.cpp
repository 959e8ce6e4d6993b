/*
 * Maps between an image and the share one chip of a pair holds: part_of copies the chip's bytes
 * out, and in_image takes a span of them back to image offsets. The word functions name the same
 * parts for output.
 */
#include "diagnosis/chip_part.h"

#include <array>

namespace rompack::inspect {

Bytes part_of(std::span<const std::uint8_t> image, ChipPart part) {
    const auto which = static_cast<std::size_t>(part.which);
    if (part.split == ChipPart::Split::halves) {
        // With an odd size the upper half gets the extra byte.
        const std::size_t half = image.size() / 2;
        return which == 0 ? Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(half))
                          : Bytes(image.begin() + static_cast<std::ptrdiff_t>(half), image.end());
    }
    Bytes bytes;
    bytes.reserve(image.size() / 2 + 1);
    for (std::size_t at = which; at < image.size(); at += 2) {
        bytes.push_back(image[at]);
    }
    return bytes;
}

ByteSpan in_image(ChipPart part, std::uint64_t image_size, ByteSpan span) {
    const auto which = static_cast<std::uint64_t>(part.which);
    if (part.split == ChipPart::Split::halves) {
        const std::uint64_t base = which * (image_size / 2);
        return {base + span.from, base + span.to};
    }
    // The span must not be empty, as its last byte is to - 1. Odd bytes 1 to 3 give 3 to 6, which
    // takes in the other chip's byte 4.
    return {2 * span.from + which, 2 * (span.to - 1) + which + 1};
}

namespace {

// Gives 0 to 3 in the order both word tables keep; `which` must be 0 or 1.
std::size_t index_of(ChipPart part) {
    return (part.split == ChipPart::Split::halves ? 0u : 2u) + static_cast<std::size_t>(part.which);
}

}  // namespace

const char* part_words(ChipPart part) {
    constexpr std::array<const char*, 4> words{"lower half", "upper half", "even bytes",
                                               "odd bytes"};
    return words[index_of(part)];
}

const char* part_word(ChipPart part) {
    constexpr std::array<const char*, 4> words{"lower_half", "upper_half", "even_bytes",
                                               "odd_bytes"};
    return words[index_of(part)];
}

const char* split_word(ChipPart::Split split) {
    return split == ChipPart::Split::halves ? "halves" : "bytes";
}

}  // namespace rompack::inspect
