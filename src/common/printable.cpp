/*
 * Turns bytes and numbers into text for messages, each function building a new string from its
 * arguments alone.
 */
#include "common/printable.h"

#include <algorithm>
#include <charconv>

namespace rompack {

std::string printable(std::string_view bytes) {
    constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // Made unsigned first, since where char is signed a byte such as 0xE9 would give a
        // negative index.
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

std::string hex(std::uint64_t value, int digits, bool prefix) {
    // Sixteen digits hold the largest 64-bit value, so to_chars cannot run out of room.
    char text[16];
    char* end = std::to_chars(text, text + sizeof text, value, 16).ptr;
    if (prefix) {
        std::transform(text, end, text,
                       [](char c) { return c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c; });
    }
    const auto length = static_cast<std::size_t>(end - text);
    const auto width = static_cast<std::size_t>(std::max(digits, 0));
    std::string written = prefix ? "0x" : "";
    // The test keeps the unsigned subtraction from wrapping: 0x7530 at width 5 gets one zero, a
    // longer number none.
    written.append(width > length ? width - length : 0, '0');
    return written.append(text, length);
}

std::string byte_count(std::uint64_t count) {
    return count_of(count, "byte");
}

std::string count_of(std::uint64_t count, std::string_view thing, std::string_view things) {
    if (count == 1) {
        return "1 " + std::string(thing);
    }
    return std::to_string(count) + " " +
           (things.empty() ? std::string(thing) + "s" : std::string(things));
}

}  // namespace rompack
