/*
 * Turns raw bytes, numbers and byte counts into text for messages; the functions share no state.
 */
#include "inspect/printable.h"

#include <cstdio>

namespace rompack::inspect {

std::string printable(std::string_view bytes) {
    constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // Unsigned, since a negative char would index outside `digits`: byte 0xE9 gives \xe9.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            text += c;
        } else {
            text += "\\x";
            text += digits[b >> 4];
            text += digits[b & 0xF];
        }
    }
    return text;
}

// `digits` is a least width, filled with zeros, not a limit: 31 at width 5 gives 0x0001F with
// `prefix`, 0001f without.
std::string hex(std::uint64_t value, int digits, bool prefix) {
    char text[24];
    std::snprintf(text, sizeof text, prefix ? "0x%0*llX" : "%0*llx", digits,
                  static_cast<unsigned long long>(value));
    return text;
}

std::string byte_count(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

}  // namespace rompack::inspect
