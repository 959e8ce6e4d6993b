/*
 * Tells by content which format a file is in, and turns a text of records into the bytes it
 * describes. format_of tries the first line that is not blank as a record of either format.
 * decode, given the format, runs its reader, whose callback holds each data record to the limit
 * and puts it into a Memory. Memory keeps a flag beside each byte, from which come both the
 * refusal of a byte given twice and the list of gaps. The first failure ends the reading, and no
 * partial result is given.
 */
#include "formats/records.h"

#include <algorithm>
#include <array>

#include "common/printable.h"
#include "formats/record_lines.h"

namespace rompack::formats {

namespace {

struct Names {
    const char* name;
    const char* word;
};
// Indexed by the value of Format, so the entries must stand in the order of its enumerators.
constexpr std::array<Names, 3> names{{
    {"binary", "binary"},
    {"Intel HEX", "intel_hex"},
    {"Motorola S-records", "s_records"},
}};

// Whatever is not intel_hex goes to the reader of S-records, binary too, so the format must be one
// of the two formats of records.
Expected<std::uint64_t> read_records(std::span<const std::uint8_t> text, Format format,
                                     const OnData& on_data) {
    return format == Format::intel_hex ? read_intel_hex(text, on_data)
                                       : read_s_records(text, on_data);
}

// The bytes that records give, as they are put in: 0xFF where none is, and
// which bytes were given, so that a byte given twice is found.
class Memory {
  public:
    explicit Memory(std::uint64_t most) : most_(most) {}

    // Puts the record's data in place; gives the address of a byte that was
    // given already (and puts nothing more), or nothing.
    std::optional<std::uint64_t> put(const DataRecord& record) {
        // The limit is not checked here: decode compares the record's end with most() first, or
        // one high address would make both vectors grow up to it.
        const std::uint64_t end = record.address + record.data.size();
        if (end > bytes_.size()) {
            bytes_.resize(static_cast<std::size_t>(end), 0xFF);
            given_.resize(static_cast<std::size_t>(end), false);
        }
        for (std::size_t k = 0; k < record.data.size(); ++k) {
            const auto at = static_cast<std::size_t>(record.address + k);
            if (given_[at]) {
                return at;
            }
            given_[at] = true;
            bytes_[at] = record.data[k];
        }
        return std::nullopt;
    }

    std::uint64_t most() const { return most_; }

    // The ranges that no record gave, before the last address given.
    std::vector<Range> gaps() const {
        // Goes from one missing byte to the next given one: with 0 to 3 and 8 to 11 given, the
        // result is the single range {4, 8}, its end not included.
        std::vector<Range> gaps;
        for (std::size_t at = 0; at < given_.size();) {
            const auto from = static_cast<std::size_t>(
                std::find(given_.begin() + static_cast<std::ptrdiff_t>(at), given_.end(), false) -
                given_.begin());
            if (from == given_.size()) {
                break;
            }
            const auto to = static_cast<std::size_t>(
                std::find(given_.begin() + static_cast<std::ptrdiff_t>(from), given_.end(), true) -
                given_.begin());
            gaps.push_back({from, to});
            at = to;
        }
        return gaps;
    }

    Bytes take() { return std::move(bytes_); }

  private:
    std::uint64_t most_;
    Bytes bytes_;
    std::vector<bool> given_;
};

// The line of the first record that gives the byte at `address`.
std::uint64_t line_giving(std::span<const std::uint8_t> text, Format format,
                          std::uint64_t address) {
    // Reads the text a second time, which only a failing decode pays for, so that Memory need not
    // keep a line number for each byte. The readers hold their state in locals, so this can run
    // inside the callback of the first reading. The Failure is only the means to stop at the first
    // match.
    std::uint64_t line = 0;
    const Expected<std::uint64_t> read = read_records(text, format, [&](const DataRecord& record) {
        if (record.address <= address && address < record.address + record.data.size()) {
            line = record.line;
            return Outcome(Failure{"found"});
        }
        return Outcome();
    });
    consume_failure(read);  // it stopped where the line was found
    return line;
}

}  // namespace

const char* format_name(Format format) {
    return names[static_cast<std::size_t>(format)].name;
}

const char* format_word(Format format) {
    return names[static_cast<std::size_t>(format)].word;
}

Format format_of(std::span<const std::uint8_t> bytes) {
    // The first line that is not blank, as far as the longest record reaches.
    constexpr std::size_t longest = 2 + 2 * (1 + 255);
    // Stays binary when `each` is never called or sees only blank lines, as for an empty file.
    Format format = Format::binary;
    // Looks at 4 * 514 = 2056 bytes at most, so a large binary file without line ends is not
    // searched whole. A line cut off by that bound fails as a record.
    for_each_line(bytes.first(std::min(bytes.size(), 4 * longest)),
                  [&](std::uint64_t, std::string_view line) {
                      if (line.empty()) {
                          return true;
                      }
                      format = is_intel_hex_record(line) ? Format::intel_hex
                               : is_s_record(line)       ? Format::s_records
                                                         : Format::binary;
                      return false;
                  });
    return format;
}

Expected<Decoded> decode(std::span<const std::uint8_t> text, Format format, std::uint64_t most) {
    Memory memory(most);
    const Expected<std::uint64_t> records =
        read_records(text, format, [&](const DataRecord& record) -> Outcome {
            // Tested before put, so nothing is allocated for a record past the limit. The message
            // names the first address outside: with a limit of 0x8000, a record of 16 bytes at
            // 0x7FF8 is reported at 0x8000, one at 0x9000 at 0x9000.
            const std::uint64_t end = record.address + record.data.size();
            if (end > memory.most()) {
                return at_line(record.line, "address " +
                                                hex(std::max(record.address, memory.most()), 5) +
                                                " lies past " + byte_count(memory.most()) +
                                                ", the most that romdir reads");
            }
            if (const std::optional<std::uint64_t> twice = memory.put(record)) {
                return at_line(record.line,
                               "the byte at " + hex(*twice, 5) + " was given by line " +
                                   std::to_string(line_giving(text, format, *twice)) + " already");
            }
            return {};
        });
    if (!records) {
        return records.failure();
    }
    Decoded decoded;
    decoded.format = format;
    decoded.gaps = memory.gaps();
    decoded.bytes = memory.take();
    // The reader's count, not the number of callbacks: an Intel HEX record that wraps within its
    // segment calls back twice but counts once.
    decoded.records = *records;
    return decoded;
}

}  // namespace rompack::formats
