#include "inspect/crc32.h"

#include <array>

namespace rompack::inspect {

namespace {

// Eight tables, for eight bytes a step ("slicing by 8"): table k gives the
// CRC of a byte followed by k zero bytes, so that the eight bytes of a step
// are folded in at once instead of one after another. An image of 512 KiB
// takes a fifth of the time that way.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables make_tables() {
    Tables tables{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        tables[0][n] = c;
    }
    for (std::size_t k = 1; k < tables.size(); ++k) {
        for (std::size_t n = 0; n < 256; ++n) {
            const std::uint32_t previous = tables[k - 1][n];
            tables[k][n] = tables[0][previous & 0xFFu] ^ (previous >> 8);
        }
    }
    return tables;
}

constexpr Tables tables = make_tables();

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        // The CRC is reflected: the first four bytes meet it low byte first.
        const std::uint32_t low = c ^ (static_cast<std::uint32_t>(bytes[at]) |
                                       static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
                                       static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
                                       static_cast<std::uint32_t>(bytes[at + 3]) << 24);
        c = tables[7][low & 0xFFu] ^ tables[6][(low >> 8) & 0xFFu] ^
            tables[5][(low >> 16) & 0xFFu] ^ tables[4][low >> 24] ^ tables[3][bytes[at + 4]] ^
            tables[2][bytes[at + 5]] ^ tables[1][bytes[at + 6]] ^ tables[0][bytes[at + 7]];
    }
    for (; at < bytes.size(); ++at) {
        c = tables[0][(c ^ bytes[at]) & 0xFFu] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

}  // namespace rompack::inspect
