#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace rompack {

// True for the characters removed from the end of a line: U+0009 to U+000D,
// U+001C to U+001F, U+0020, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028,
// U+2029, U+202F, U+205F and U+3000.
bool is_trailing_white_space(char32_t c);

// The lines of a list file, as views of its bytes.
struct ListLines {
    std::vector<std::string_view> kept;  // the first lines, as many as were asked for at most
    std::size_t count = 0;               // every line, kept or not
};

// The lines of a list file's bytes that are left once their trailing white
// space is removed, in order, each still in UTF-8; only the first `most_kept`
// are kept (a list of millions of lines costs no more than its bytes), but
// all are counted and checked. Lines end at LF, CR LF and CR only; empty lines
// are dropped; leading white space and a byte-order mark stay. The bytes are
// decoded strictly: a malformed or overlong sequence, an encoded surrogate or
// a code point above U+10FFFF raises SystemError "<source>:<line>: not valid
// UTF-8", counting lines from 1.
ListLines split_list_lines(std::string_view bytes, std::string_view source,
                           std::size_t most_kept = std::numeric_limits<std::size_t>::max());

// The number of characters (code points) of valid UTF-8 text.
std::size_t character_count(std::string_view utf8);

// True when every character of the text is 7-bit ASCII (code points 0 to 127).
bool is_ascii(std::string_view text);

}  // namespace rompack
