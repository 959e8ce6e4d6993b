#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/records.h"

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

// What a file is, as the first line about it says: an image of a mode
// (sound or not, perhaps in the first bytes of a larger read-back), or one of
// the things a chip or a file holds that are no image at all.
enum class FileKind {
    image,     // of a mode: its directory keeps to the format in one entry at least
    erased,    // every byte 0xFF, as a chip that was never programmed reads
    all_zero,  // every byte 0x00
    no_image,  // anything else: the one reason is the report's problem
};

// An image inside a larger file, as a programmer reads back a larger chip:
// in its first bytes, then erased bytes to the file's end, or the image
// again and again (a chip whose top address lines are not wired); or at an
// offset of a multiple of its size, after erased bytes (burnt into the upper
// part of the chip); or with each pair of bytes swapped, as a programmer of
// 16-bit chips may save one.
struct ReadBack {
    enum class Rest { erased, mirror, other };
    std::uint64_t image_size = 0;  // 262144 or 524288
    std::uint32_t image_crc32 = 0;
    Rest rest = Rest::erased;   // what follows the image; other: neither, a problem of the report
    std::uint64_t departs = 0;  // other: the first offset where the rest is neither
    std::uint64_t offset = 0;  // where the image starts in the file; the bytes before it are erased
    bool swapped = false;      // the file's pairs of bytes are the image's swapped
};

// Bytes `from` to `to` (not included) of an image.
struct ByteSpan {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    bool operator==(const ByteSpan&) const = default;
};

// A file of records (Intel HEX, S-records) that the bytes were read from.
struct Source {
    formats::Format format = formats::Format::binary;
    std::uint64_t records = 0;         // its records of data
    std::vector<formats::Range> gaps;  // what no record gives, read as erased
};

// What an image holds and what is wrong with it.
struct ImageReport {
    FileKind kind = FileKind::image;
    std::uint64_t size = 0;   // the file's; more than this when not size_exact
    bool whole = true;        // false when the bytes were not read, being too many: no CRC then
    bool size_exact = true;   // false for a pipe or device that went on past what is read
    std::string modus;        // "M048" or "M049" by the image's size; empty for no image
    std::uint32_t crc32 = 0;  // the file's
    std::optional<ReadBack> read_back;   // when the image is a part of the file, or swapped
    int entries_total = 0;               // 32 or 64; 0 without a mode
    int blocks_total = 0;                // 64 or 128; 0 without a mode
    std::int64_t blocks_free = 0;        // as the report of the run that wrote the image gave it
    std::vector<ProgramEntry> programs;  // the used entries in directory order
    std::vector<std::string> problems;   // each a finished sentence, in the order found; for
                                         // no image, the one reason ("no image: ...")
    std::optional<Source> source;        // the records the bytes were read from, if any
    std::vector<ByteSpan> concerns;      // the image's bytes that the problems are about,
                                         // where they are about some: a misplaced start, the
                                         // bytes two programs share, bytes that must be
                                         // zero (a block's worth at most each), an entry
};

// True for a read-back whose rest is neither erased nor a repeat of its
// image: a problem of the file, not of the image it holds.
bool rest_departs(const ImageReport& report);

// True when the report is of an image of a mode without problems, but for a
// read-back's rest that is neither erased nor a repeat of it.
bool holds_sound_image(const ImageReport& report);

// The bytes of the image that `bytes`, read whole, hold: all of them, or
// those of a read-back's image, where it stands.
std::span<const std::uint8_t> image_part(const ImageReport& report,
                                         std::span<const std::uint8_t> bytes);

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

// Decodes and checks the bytes of a file as an image. Any bytes of any
// length are accepted. A file of every byte 0xFF is erased and one of every
// byte 0x00 all zero, whatever its size; one of an image's size whose
// directory has no entry that keeps to the format (a used one, or 16 bytes of
// 0xE5) is no image; a sound image, or one in the first 262144 or 524288
// bytes of a larger file whose rest is erased or repeats it, is that image
// (and so is a sound one whatever the rest, which is then a problem);
// any other file of an image's size is that image, with its problems, and
// one of any other size is no image. Every departure of an image from the
// format becomes a problem. The free blocks are counted as rompack reports
// them: the program placed last, when its recorded length is a whole number
// of blocks, is counted with a whole block of zeros after it (rompack places
// a program of whole blocks last, and such a program's fill is a whole block).
ImageReport read_image(std::span<const std::uint8_t> bytes);

// The same without the CRC-32s (0 in the report and its read-back), each of
// which is a pass over the bytes: for bytes read in more than one way, of
// which only one way's report is kept.
ImageReport read_image_unsummed(std::span<const std::uint8_t> bytes);

// The most bytes romdir reads of an operand: enough for an image read back
// from the largest chips a programmer holds (8 MiB); a larger one is not one.
inline constexpr std::uint64_t largest_read = 8u << 20;

// The most bytes romdir reads of an operand that is a file of records
// (formats/records.h), which take up to three times the bytes they
// describe: records of 16 bytes of data, as most tools write them, of the
// largest read-back.
inline constexpr std::uint64_t largest_records_read = 4 * largest_read;

// The report of an operand too large to be read (more than largest_read): its
// size as the file system gives it, or, when not `exact` (a pipe, a device),
// only that it is larger.
ImageReport report_too_large(std::uint64_t size, bool exact);

}  // namespace rompack::inspect
