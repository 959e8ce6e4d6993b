/*
 * Splits a text into lines and a record's hex digits into bytes, and words the errors, for the
 * readers of both record formats. A reader takes its lines from for_each_line, fills one Bytes
 * buffer through hex_bytes and has check_sum test the last byte.
 */
#include "formats/record_lines.h"

#include "common/printable.h"

namespace rompack::formats {

std::uint64_t for_each_line(std::span<const std::uint8_t> text,
                            const std::function<bool(std::uint64_t, std::string_view)>& each) {
    const std::string_view all(reinterpret_cast<const char*>(text.data()), text.size());
    std::uint64_t number = 0;
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = std::min(all.find_first_of("\r\n", at), all.size());
        std::string_view line = all.substr(at, end - at);
        // On a blank line the search gives npos, and npos + 1 wraps to 0, so the whole line is
        // removed and `each` gets an empty one.
        line.remove_suffix(line.size() - (line.find_last_not_of(" \t") + 1));
        ++number;
        if (!each(number, line)) {
            return number;
        }
        at = end + (all.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return number;
}

namespace {

int digit_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

// Clears `bytes` first, so one buffer serves record after record. No digits at all give true and
// no bytes, so callers check the size themselves.
bool hex_bytes(std::string_view digits, Bytes& bytes) {
    bytes.clear();
    if (digits.size() % 2 != 0) {
        return false;
    }
    for (std::size_t at = 0; at < digits.size(); at += 2) {
        const int high = digit_value(digits[at]);
        const int low = digit_value(digits[at + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return true;
}

Outcome check_sum(const Bytes& bytes, std::uint8_t (*from_sum)(std::uint8_t)) {
    std::uint8_t sum = 0;
    // Leaves out the last byte, the checksum: in 03 00 00 FC the sum is 0x03, whose ones'
    // complement is 0xFC.
    for (std::size_t k = 0; k + 1 < bytes.size(); ++k) {
        sum = static_cast<std::uint8_t>(sum + bytes[k]);
    }
    const std::uint8_t needed = from_sum(sum);
    if (bytes.empty() || bytes.back() == needed) {
        return {};
    }
    return Failure{"checksum " + hex(bytes.back(), 2) + ", where the record's bytes give " +
                   hex(needed, 2)};
}

Failure at_line(std::uint64_t line, const std::string& what) {
    return Failure{"line " + std::to_string(line) + ": " + what};
}

}  // namespace rompack::formats
