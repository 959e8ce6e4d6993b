#include <array>
#include <optional>

#include "common/printable.h"
#include "formats/record_lines.h"

// Intel HEX: ":", then in hexadecimal a byte count, a 16-bit address, a
// record type, the data and a checksum that makes all the record's bytes
// sum to 0 (mod 256). An address above 64 KiB is an offset from the last
// extended address: the upper 16 bits (type 04), from which a record's data
// goes on past 0xFFFF, or a segment's (type 02, shifted 4 bits), within
// which it wraps to the segment's start, as the format's description has
// it.
namespace rompack::formats {

namespace {

// A record's fields, its bytes checked: the count, the checksum and the
// length that its type takes.
struct Record {
    std::uint8_t type = 0;
    std::uint32_t address = 0;
    std::span<const std::uint8_t> data;
};

// The bytes of data that each type takes, or nothing for any (data records).
std::optional<std::size_t> length_of_type(std::uint8_t type) {
    constexpr std::array<int, 6> lengths{-1, 0, 2, 4, 2, 4};
    return lengths[type] < 0 ? std::nullopt
                             : std::optional(static_cast<std::size_t>(lengths[type]));
}

// The record that `line` holds, read into `bytes`, or why it is none.
Expected<Record> record_of(std::string_view line, Bytes& bytes) {
    if (line.empty() || line.front() != ':') {
        return Failure{"not an Intel HEX record: it does not begin with ':'"};
    }
    if (!hex_bytes(line.substr(1), bytes)) {
        return Failure{
            "not an Intel HEX record: after ':' come characters that are not pairs "
            "of hexadecimal digits"};
    }
    if (bytes.size() < 5) {
        return Failure{"an Intel HEX record of " + byte_count(bytes.size()) +
                       ", too short for one (5 at least)"};
    }
    const std::size_t count = bytes[0];
    if (bytes.size() != count + 5) {
        return Failure{"the record says it holds " + byte_count(count) + " of data, but holds " +
                       std::to_string(bytes.size() - 5)};
    }
    // The two's complement: all the record's bytes sum to 0.
    if (Outcome wrong =
            check_sum(bytes, [](std::uint8_t sum) { return static_cast<std::uint8_t>(-sum); })) {
        return std::move(*wrong);
    }
    Record record{bytes[3], static_cast<std::uint32_t>(bytes[1] << 8 | bytes[2]),
                  std::span<const std::uint8_t>(bytes).subspan(4, count)};
    if (record.type > 5) {
        return Failure{"record type " + hex(record.type, 2) + " is none of Intel HEX's (00 to 05)"};
    }
    const std::optional<std::size_t> takes = length_of_type(record.type);
    if (takes && *takes != count) {
        return Failure{"a record of type " + hex(record.type, 2, false) + " holds " +
                       byte_count(count) + " of data, where it takes " + std::to_string(*takes)};
    }
    return record;
}

}  // namespace

bool is_intel_hex_record(std::string_view line) {
    Bytes bytes;
    return static_cast<bool>(record_of(line, bytes));
}

Expected<std::uint64_t> read_intel_hex(std::span<const std::uint8_t> text, const OnData& on_data) {
    std::uint64_t base = 0;
    bool segmented = false;  // the last extended address was a segment's
    std::uint64_t ended_at = 0;
    std::uint64_t data_records = 0;
    Bytes bytes;
    Outcome failure;
    const std::uint64_t lines =
        for_each_line(text, [&](std::uint64_t line, std::string_view characters) {
            if (characters.empty()) {
                return true;
            }
            if (ended_at != 0) {
                failure = at_line(line, "a record after the end-of-file record of line " +
                                            std::to_string(ended_at));
                return false;
            }
            Expected<Record> record = record_of(characters, bytes);
            if (!record) {
                failure = at_line(line, record.failure().message);
                return false;
            }
            const std::span<const std::uint8_t> data = record->data;
            switch (record->type) {
                case 0: {
                    ++data_records;
                    // In a segment, past 0xFFFF the address wraps to its start.
                    const std::size_t first =
                        segmented ? std::min<std::size_t>(data.size(), 0x10000 - record->address)
                                  : data.size();
                    failure = on_data({line, base + record->address, data.first(first)});
                    if (!failure && first < data.size()) {
                        failure = on_data({line, base, data.subspan(first)});
                    }
                    return !failure;
                }
                case 1:
                    ended_at = line;
                    return true;
                case 2:
                    base = static_cast<std::uint64_t>(data[0] << 8 | data[1]) << 4;
                    segmented = true;
                    return true;
                case 4:
                    base = static_cast<std::uint64_t>(data[0] << 8 | data[1]) << 16;
                    segmented = false;
                    return true;
                default:
                    return true;  // a start address, which an image has none of
            }
        });
    if (failure) {
        return std::move(*failure);
    }
    if (ended_at == 0) {
        return at_line(lines, "the file ends without an end-of-file record (type 01)");
    }
    return data_records;
}

}  // namespace rompack::formats
