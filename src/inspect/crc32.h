#pragma once

#include <cstdint>
#include <span>

namespace rompack::inspect {

// The CRC-32 of the bytes with the common IEEE polynomial (reflected
// 0xEDB88320, start and final XOR 0xFFFFFFFF), as zlib, `crc32` and
// EPROM programmers compute it. Never throws.
std::uint32_t crc32(std::span<const std::uint8_t> bytes);

}  // namespace rompack::inspect
