#pragma once

#include <cstddef>
#include <string_view>

namespace rompack {

// One character decoded from UTF-8 and the bytes it took.
struct Decoded {
    char32_t code_point;
    std::size_t length;  // 0 when the bytes are not valid UTF-8
};

// The character that starts at byte `at` (below bytes.size()), decoded strictly: a
// malformed or truncated sequence, an overlong form, an encoded surrogate or a
// code point above U+10FFFF gives length 0. Never throws.
Decoded decode_utf8_at(std::string_view bytes, std::size_t at);

}  // namespace rompack
