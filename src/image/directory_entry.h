#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/file_content.h"
#include "input/config.h"

namespace rompack {

// One 16-byte directory entry.
using DirectoryEntry = std::array<std::uint8_t, directory_entry_size>;

// 1 if bit `bit` (0 is the lowest) of `value` is set, else 0.
int get_bit(std::uint8_t value, int bit);

// `value` with bit `bit` set.
std::uint8_t set_bit(std::uint8_t value, int bit);

// The entry of a placed file: 0x00, the stem and the extension (no dot) in
// ASCII filled with spaces to 8 and 3 bytes, the length in whole 16384-byte
// clusters, the starting sector low byte first, the 128-byte sectors past the
// last whole cluster rounded up (0 to 128); then bit 7 set in bytes 2, 8 and 9.
// A record that was never placed or a name that broke the name rules is an
// internal error that aborts.
DirectoryEntry create_directory_entry(std::string_view modus, const FileContent& file_content);

}  // namespace rompack
