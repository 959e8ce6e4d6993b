#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rompack {

// True for the characters removed from the end of a line: U+0009 to U+000D,
// U+001C to U+001F, U+0020, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028,
// U+2029, U+202F, U+205F and U+3000.
bool is_trailing_white_space(char32_t c);

// The lines of a list file's bytes that are left once their trailing white
// space is removed, in order, each still in UTF-8. Lines end at LF, CR LF and
// CR only; empty lines are dropped; leading white space and a byte-order mark
// stay. The bytes are decoded strictly: a malformed or overlong sequence, an
// encoded surrogate or a code point above U+10FFFF raises SystemError
// "<source>:<line>: not valid UTF-8", counting lines from 1.
std::vector<std::string> split_list_lines(std::string_view bytes, std::string_view source);

// The number of characters (code points) of valid UTF-8 text.
std::size_t character_count(std::string_view utf8);

// True when every character of the text is 7-bit ASCII (code points 0 to 127).
bool is_ascii(std::string_view text);

}  // namespace rompack
