#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/error.h"
#include "common/file_content.h"

// The files that EPROM programmers save besides plain binary: Intel HEX and
// Motorola S-records, text of one record a line, each with its address and a
// checksum. A file is taken for one of them by its content alone, whatever
// its name, and read as the bytes it describes; bytes it leaves out are read
// as an erased chip holds them, 0xFF. Pure functions over bytes: nothing
// here reads a file.
namespace rompack::formats {

// What a file is written in.
enum class Format {
    binary,     // the bytes themselves
    intel_hex,  // ":LLAAAATT...CC" lines: data (00), end of file (01), extended segment
                // (02) and linear (04) addresses, start addresses (03, 05)
    s_records,  // "STLLAAAA...CC" lines: a header (S0), data with 16-, 24- and 32-bit
                // addresses (S1, S2, S3), counts (S5, S6), ends (S7, S8, S9)
};

// The format's name, as the first line about a file says it: "Intel HEX",
// "Motorola S-records" ("binary" for the bytes themselves).
const char* format_name(Format format);

// The format's name as JSON gives it: "binary", "intel_hex", "s_records".
const char* format_word(Format format);

// Bytes `from` to `to` (not included) of what a file describes.
struct Range {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    bool operator==(const Range&) const = default;
};

// What a file of records describes.
struct Decoded {
    Format format = Format::binary;
    Bytes bytes;                // from address 0 to the last one given, 0xFF where none is
    std::vector<Range> gaps;    // the addresses before the last one that no record gives
    std::uint64_t records = 0;  // the records of data
};

// The format of `bytes`: a format of records when its first line that is
// not blank is a record of it whose checksum holds (by chance, binary bytes
// never are), else binary. Never throws.
Format format_of(std::span<const std::uint8_t> bytes);

// The bytes that the records of `text`, in `format`, describe, at most
// `most` of them (addresses from 0 to most - 1), or why they cannot be read:
// "line 12: checksum 0x3B, where the record's bytes give 0x3A", a record
// that is not of the format, of a type it has not, of the wrong length for
// its type, giving bytes that an earlier record gave ("line 30: 0x00100 to
// 0x0010F were given by line 17 already"), past `most`, a count (S5, S6)
// that is not the number of data records before it, a record after the end,
// or, in Intel HEX, no end-of-file record (S-records may end without one,
// as tools write them where there is no start address).
Expected<Decoded> decode(std::span<const std::uint8_t> text, Format format, std::uint64_t most);

}  // namespace rompack::formats
