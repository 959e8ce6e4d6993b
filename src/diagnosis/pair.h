#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "diagnosis/chip_part.h"
#include "diagnosis/diagnosis.h"
#include "inspect/image_check.h"

// The two chips of a pair, read back, held against the image they were
// burnt with: which way they share it (halves, or even and odd bytes) found
// from their bytes, whether each holds its part, and what went wrong where
// one does not. Pure functions over the three files' bytes.
namespace rompack::inspect {

// One chip's read-back as it was read: all of its file, or only its first
// bytes when it is larger than romdir reads.
struct ChipBytes {
    std::span<const std::uint8_t> bytes;
    bool whole = true;
};

// How one chip holds its part of the image.
struct ChipVerdict {
    ChipPart part;  // the part it should hold, as the pair shares the image
    // Where it holds the part byte for byte, as a read-back holds an image:
    // at its start or after erased bytes at an offset of a multiple of the
    // part's size, with the rest erased or repeating it; the sizes and
    // CRC-32 are the part's.
    std::optional<ReadBack> holds;
    bool unread_rest = false;  // its file goes on past what romdir reads: it cannot hold it
    Standing standing;         // where the part stands in it, and how many bytes differ
    std::optional<Diagnosis> diagnosis;  // where it does not hold the part, and some class says why
};

// How a pair holds an image.
struct PairVerdict {
    ChipPart::Split split = ChipPart::Split::halves;
    bool reversed = false;  // the first chip given is the one of the upper half or odd bytes
    std::array<ChipVerdict, 2> chips;  // in the order given
    // True when each chip holds its part, in the order given.
    bool holds() const { return !reversed && chips[0].holds && chips[1].holds; }
};

// Holds `chips` (the read-backs of the chips given first and second)
// against `image`, whose report `image_report` is: of the two ways to share
// it and the two orders, the one in which the fewest bytes differ (of equals,
// halves before bytes, the order given before the other); then each chip by
// its part, diagnosed where it does not hold it.
PairVerdict judge_pair(const ImageReport& image_report, std::span<const std::uint8_t> image,
                       const std::array<ChipBytes, 2>& chips);

}  // namespace rompack::inspect
