#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "common/error.h"
#include "common/file_content.h"

// What the two formats of records share: their text as lines, a record's
// hex digits as bytes, and the memory their data records fill.
namespace rompack::formats {

// One record of data: the line it stands on (from 1), its first address and
// its bytes, which view the reader's buffer and last until the next record.
struct DataRecord {
    std::uint64_t line = 0;
    std::uint64_t address = 0;
    std::span<const std::uint8_t> data;
};

// What a reader does with each record of data: nothing to go on, or the
// failure that stops the reading.
using OnData = std::function<Outcome(const DataRecord&)>;

// Calls `each` with each line of `text` (lines end at LF, CR LF or CR), its
// number from 1 and its characters without the line's end and trailing
// spaces and tabs, until `each` gives false. Gives the number of the last
// line.
std::uint64_t for_each_line(std::span<const std::uint8_t> text,
                            const std::function<bool(std::uint64_t, std::string_view)>& each);

// The bytes that `digits`, pairs of hexadecimal digits in either case, give
// in `bytes`; false for a character that is no such digit, or an odd one at
// the end.
bool hex_bytes(std::string_view digits, Bytes& bytes);

// Why the last of a record's `bytes`, its checksum, is not the one that the
// others give through `from_sum` (of the low byte of their sum): "checksum
// 0x3B, where the record's bytes give 0x3A"; nothing when it is.
Outcome check_sum(const Bytes& bytes, std::uint8_t (*from_sum)(std::uint8_t));

// "line 12: <what>".
Failure at_line(std::uint64_t line, const std::string& what);

// Reads the records of Intel HEX or of S-records in `text`, calling
// `on_data` with each record of data in the order they stand; gives the
// number of records of data, or the first failure: a record that is not of
// the format, or whose checksum, length or type is wrong, what `on_data`
// gave, or no record that ends the file.
Expected<std::uint64_t> read_intel_hex(std::span<const std::uint8_t> text, const OnData& on_data);
Expected<std::uint64_t> read_s_records(std::span<const std::uint8_t> text, const OnData& on_data);

// True when `line` is one whole record of the format whose checksum holds.
bool is_intel_hex_record(std::string_view line);
bool is_s_record(std::string_view line);

}  // namespace rompack::formats
