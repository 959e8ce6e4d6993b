#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rompack {

// How bytes and numbers read from an image are shown.

// Bytes read from an image as they can be shown on a terminal: printable
// ASCII as it is, any other byte as \xNN, so that a name holding an escape
// sequence or a line break cannot act on the terminal or split a message.
// Every message that quotes an image's bytes shows them through this.
std::string printable(std::string_view bytes);

// A number in hexadecimal with at least `digits` digits: "0x07530" with
// `prefix` (upper-case digits, as offsets and bytes are shown), "bf688afc"
// without it (lower-case, as a CRC-32 is shown).
std::string hex(std::uint64_t value, int digits, bool prefix = true);

// A count of bytes in words: "1 byte", "300 bytes".
std::string byte_count(std::uint64_t count);

// A count of anything in words: "1 problem", "3 problems", "2 entries" (a
// plural other than the singular and "s" given).
std::string count_of(std::uint64_t count, std::string_view thing, std::string_view things = "");

}  // namespace rompack
