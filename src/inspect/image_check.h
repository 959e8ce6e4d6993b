#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Reading an image back: what its directory says and whether the image keeps
// to the format. Written from the format alone, apart from the code that
// writes images, so that a fault in the writer cannot hide itself here.
namespace rompack::inspect {

// One used directory entry, decoded.
struct ProgramEntry {
    int index = 0;                      // the entry's slot, from 1
    std::string name;                   // STEM.EXT, bit 7 cleared, filling spaces dropped;
                                        // STEM. for a stem with a dot and no extension
    std::uint32_t start_sector = 0;     // bytes 13 and 14, low byte first
    std::uint64_t offset = 0;           // start_sector * 128
    int num_cluster = 0;                // byte 12
    int num_remainder = 0;              // byte 15
    std::uint64_t recorded_length = 0;  // clusters and sectors: the length rounded up to 128
    std::array<bool, 3> flags{};        // bit 7 of bytes 2, 8 and 9
};

// What an image holds and what is wrong with it.
struct ImageReport {
    std::uint64_t size = 0;  // more than this when not size_exact
    bool whole = true;       // false when the bytes were not read, being too many: no CRC then
    bool size_exact = true;  // false for a pipe or device that went on past an image's size
    std::string modus;       // "M048" or "M049" by the size; empty for any other size
    std::uint32_t crc32 = 0;
    int entries_total = 0;               // 32 or 64; 0 without a mode
    int blocks_total = 0;                // 64 or 128; 0 without a mode
    std::int64_t blocks_free = 0;        // as the report of the run that wrote the image gave it
    std::vector<ProgramEntry> programs;  // the used entries in directory order
    std::vector<std::string> problems;   // each a finished sentence, in the order found
};

// The fields of one 16-byte directory entry in slot `index` (from 1), as they
// stand: bit 7 cleared from the name, filling spaces dropped. Checks nothing.
ProgramEntry decode_directory_entry(int index, std::span<const std::uint8_t, 16> raw);

// The true lengths that an entry's clusters and sectors allow: the recorded
// length is the true one rounded up to 128 bytes, within its cluster, so it
// may be any of up to 128. Only the recorded one for a remainder of 0, or of
// more than 128.
struct LengthRange {
    std::uint64_t shortest = 0;
    std::uint64_t longest = 0;
};
LengthRange true_lengths(const ProgramEntry& program);

// The programs in the order of their offsets in the image; of two at one
// offset, the earlier entry first.
std::vector<const ProgramEntry*> by_offset(const std::vector<ProgramEntry>& programs);

// Decodes and checks the image. Any bytes of any length are accepted; every
// departure from the format becomes a problem. The free blocks are counted as
// rompack reports them: the program placed last, when its recorded length is
// a whole number of blocks, is counted with a whole block of zeros after it
// (rompack places a program of whole blocks last, and such a program's fill
// is a whole block).
ImageReport read_image(std::span<const std::uint8_t> image);

// The most bytes an image has: an operand that is larger is not one.
inline constexpr std::uint64_t largest_image = 524288;

// The report of an operand too large to be an image, which was not read: its
// size as the file system gives it, or, when not `exact` (a pipe, a device),
// only that it is larger than an image.
ImageReport report_too_large(std::uint64_t size, bool exact);

}  // namespace rompack::inspect
