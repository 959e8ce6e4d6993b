/*
 * Cuts the bytes of a list into trimmed lines in one forward pass, and measures text for the name
 * rules. The pass remembers where the last character that is not white space ended, so trimming a
 * line never means going back over it. Each line end, and the end of the bytes, goes through
 * finish_line, which stores or drops the line and sets up the next.
 */
#include "input/list_text.h"

#include "common/error.h"
#include "common/utf8.h"

namespace rompack {

bool is_trailing_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

ListLines split_list_lines(std::string_view bytes, std::string_view source, std::size_t most_kept) {
    ListLines lines;
    std::size_t line_number = 1;
    std::size_t line_start = 0;
    std::size_t content_end = 0;  // end of the line's last character that is not white space
    const auto finish_line = [&](std::size_t end_of_line) {
        // Both positions start out equal, so a line that is empty or all white space leaves them
        // equal and is dropped. For "AB  " at the start they are 0 and 2, and "AB" is kept.
        if (content_end > line_start) {
            if (lines.count < most_kept) {
                lines.kept.push_back(bytes.substr(line_start, content_end - line_start));
            }
            ++lines.count;
        }
        // Dropped lines count here too, so that an error names the line as an editor would show
        // it.
        ++line_number;
        line_start = end_of_line;
        content_end = end_of_line;
    };
    std::size_t at = 0;
    while (at < bytes.size()) {
        const char c = bytes[at];
        if (c == '\n') {
            finish_line(at + 1);
            at += 1;
        } else if (c == '\r') {
            // CR LF is taken as one line end; as two it would put every later line number one too
            // high.
            const std::size_t end =
                (at + 1 < bytes.size() && bytes[at + 1] == '\n') ? at + 2 : at + 1;
            finish_line(end);
            at = end;
        } else if (static_cast<unsigned char>(c) < 0x80) {
            // ASCII, most of every list, needs no decoding.
            at += 1;
            if (!is_trailing_white_space(static_cast<char32_t>(c))) {
                content_end = at;
            }
        } else {
            // A length of 0 marks bytes that cannot be decoded; going on with it would leave the
            // position unchanged and the loop without an end.
            const Decoded decoded = decode_utf8_at(bytes, at);
            if (decoded.length == 0) {
                throw SystemError(std::string(source) + ":" + std::to_string(line_number) +
                                  ": not valid UTF-8");
            }
            at += decoded.length;
            if (!is_trailing_white_space(decoded.code_point)) {
                content_end = at;
            }
        }
    }
    // The last line may lack a line end. After a final line end this closes an empty line, which
    // is dropped.
    finish_line(bytes.size());
    return lines;
}

std::size_t character_count(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) {
        // Every character has exactly one byte that is not a continuation byte.
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) {
            // U+00E9 is the bytes C3 A9: C3 masks to C0 and is counted, A9 masks to 80 and is not.
            ++count;
        }
    }
    return count;
}

bool is_ascii(std::string_view text) {
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the comparison
        // without the cast.
        if (static_cast<unsigned char>(c) > 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace rompack
