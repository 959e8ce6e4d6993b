#include <array>

#include "common/printable.h"
#include "formats/record_lines.h"

// Motorola S-records: "S" and the record's type, a digit, then in
// hexadecimal a count of the bytes that follow it, the address (2, 3 or 4
// bytes by the type), the data and a checksum: the ones' complement of the
// low byte of the sum of the count, the address and the data.
namespace rompack::formats {

namespace {

struct Record {
    int type = 0;
    std::uint32_t address = 0;
    std::span<const std::uint8_t> data;
};

// The address's bytes of each type; 0 for S4, which is none.
constexpr std::array<std::size_t, 10> address_bytes{2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

Expected<Record> record_of(std::string_view line, Bytes& bytes) {
    if (line.size() < 2 || (line[0] != 'S' && line[0] != 's') || line[1] < '0' || line[1] > '9') {
        return Failure{"not an S-record: it does not begin with S and a digit"};
    }
    const int type = line[1] - '0';
    if (type == 4) {
        return Failure{"S4 is no type of S-record"};
    }
    if (!hex_bytes(line.substr(2), bytes) || bytes.empty()) {
        return Failure{"not an S-record: after S" + std::string(1, line[1]) +
                       " come characters that are not pairs of hexadecimal digits"};
    }
    const std::size_t count = bytes[0];
    if (bytes.size() != count + 1) {
        return Failure{"the record says " + byte_count(count) + " follow its count, but " +
                       std::to_string(bytes.size() - 1) + " do"};
    }
    const std::size_t address_length = address_bytes[static_cast<std::size_t>(type)];
    if (count < address_length + 1) {
        return Failure{"an S" + std::to_string(type) + " record of " + byte_count(count) +
                       " after its count, too short for its address and checksum"};
    }
    // The ones' complement of the sum.
    if (Outcome wrong =
            check_sum(bytes, [](std::uint8_t sum) { return static_cast<std::uint8_t>(~sum); })) {
        return std::move(*wrong);
    }
    Record record{type, 0, {}};
    for (std::size_t k = 1; k <= address_length; ++k) {
        record.address = record.address << 8 | bytes[k];
    }
    record.data = std::span<const std::uint8_t>(bytes).subspan(1 + address_length,
                                                               count - address_length - 1);
    return record;
}

}  // namespace

bool is_s_record(std::string_view line) {
    Bytes bytes;
    return static_cast<bool>(record_of(line, bytes));
}

Expected<std::uint64_t> read_s_records(std::span<const std::uint8_t> text, const OnData& on_data) {
    std::uint64_t ended_at = 0;
    std::uint64_t data_records = 0;
    Bytes bytes;
    Outcome failure;
    for_each_line(text, [&](std::uint64_t line, std::string_view characters) {
        if (characters.empty()) {
            return true;
        }
        if (ended_at != 0) {
            failure =
                at_line(line, "a record after the end record of line " + std::to_string(ended_at));
            return false;
        }
        Expected<Record> record = record_of(characters, bytes);
        if (!record) {
            failure = at_line(line, record.failure().message);
            return false;
        }
        if (record->type >= 1 && record->type <= 3) {
            ++data_records;
            failure = on_data({line, record->address, record->data});
            return !failure;
        }
        if ((record->type == 5 || record->type == 6) && record->address != data_records) {
            // A count that is not the records before it: some were lost.
            failure =
                at_line(line, "S" + std::to_string(record->type) + " counts " +
                                  std::to_string(record->address) + " records of data, where " +
                                  std::to_string(data_records) + " came before it");
            return false;
        }
        if (record->type >= 7) {
            ended_at = line;
        }
        return true;  // a header (S0), or a count that holds
    });
    if (failure) {
        return std::move(*failure);
    }
    // An end record (S7, S8, S9) gives the start address, which a file of
    // no program has none of, and tools leave out: the file may end without one.
    return data_records;
}

}  // namespace rompack::formats
