#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "diagnosis/chip_part.h"
#include "inspect/image_check.h"

// What went wrong when an image was burnt into a chip and read back: the
// bytes that differ sorted into the faults that programmers meet, each with
// its evidence, so that a failed burn is named in the field's words rather
// than by its first offset. Pure functions over the two files' bytes.
namespace rompack::inspect {

// Bytes that differ in one way, and where: ranges of them (two of them
// closer than a programmer's page, 32 bytes, are one), and the programs of
// the image they fall in.
struct Faulted {
    std::uint64_t bytes = 0;            // the bytes that differ so
    std::vector<ByteSpan> ranges;       // in order, as offsets in the image
    std::vector<bool> all_erased;       // for each range, whether it reads 0xFF throughout
    std::vector<std::string> falls_in;  // the programs' names, and "the directory"
    bool empty() const { return bytes == 0; }
};

// A line of the chip's bus that reads one value whatever it should carry.
struct StuckLine {
    int line = 0;   // D0 to D7 for data, A0 up for addresses
    int reads = 0;  // 0 or 1
};

// What differs between an image and a read-back of it, by class.
struct Diagnosis {
    std::uint64_t image_size = 0;  // the image's, 262144 or 524288; a chip's part's
    // For one chip of a pair, the part of the image it should hold: then
    // every offset and address below is the chip's own, and the image's
    // size is its part's.
    std::optional<ChipPart> part;
    // Where the image stands in the read-back, when not at its start as it
    // is: at an offset of a multiple of its size, or with its pairs of
    // bytes swapped (then the classes below are of it as it stands).
    std::optional<std::uint64_t> offset;
    bool swapped = false;
    bool nothing_programmed = false;        // every byte reads 0xFF
    std::optional<std::uint64_t> ends_at;   // the read-back ends inside the image: a chip too small
    std::optional<StuckLine> address_line;  // the read-back is the image with this bit fixed
    std::optional<std::pair<int, int>> address_lines_swapped;  // or with these two swapped
    std::optional<StuckLine> data_line;  // reads one value in every byte, where the image
                                         // has the other in some
    Faulted not_programmed;         // bits read 1 where the image has 0: a range not programmed
    Faulted not_blank;              // bits read 0 where the image has 1: the chip was not erased
    std::uint64_t unexplained = 0;  // bytes that differ in both ways at once
    // True when some class says something.
    bool says_anything() const;
};

// Sorts the differences between `image` (whose report `image_report` is)
// and `read_back` (what a chip gave back, as romdir read it): where the
// image stands in it (unless `stands` says so already: the read-back's own
// report found it there), then, as far as both go, whether nothing was
// programmed, whether one address line or two account for every byte; else
// whether a data line reads one value throughout, and, its bit aside, which
// bytes were not programmed and which not blank. Empty when they do not
// differ.
Diagnosis diagnose(const ImageReport& image_report, std::span<const std::uint8_t> image,
                   std::span<const std::uint8_t> read_back,
                   const std::optional<ReadBack>& stands = std::nullopt);

// Whether `read`, as its report says it, may be `image` burnt into a chip
// that failed to take it, rather than another image: it holds no sound
// image, or one of the same programs in the same entries at the same sectors
// (their bytes may differ). Only then is a difference diagnosed as a burn's.
bool may_be_a_burn_of(const ImageReport& image, const ImageReport& read);

// The same for one chip of a pair, whose read-back is `chip` and which should
// hold the `part` of `image`.
Diagnosis diagnose_chip(const ImageReport& image_report, std::span<const std::uint8_t> image,
                        ChipPart part, std::span<const std::uint8_t> chip);

// Where an image stands in a read-back: at its start, or at an offset of a
// multiple of its size, each pair of the read-back's bytes swapped or not;
// with the fewest bytes that differ, and of equals the first.
struct Standing {
    std::uint64_t offset = 0;
    bool swapped = false;
    std::uint64_t length = 0;            // how far both go from there: the image's size, or less
    std::uint64_t differing = 0;         // of those bytes, how many differ
    std::optional<std::uint64_t> first;  // the first of them, as an offset in the image
};

// Where `image` stands in `read_back`.
Standing stand(std::span<const std::uint8_t> image, std::span<const std::uint8_t> read_back);

}  // namespace rompack::inspect
