#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Comparing byte buffers as large as images, which the programs do often
// (an image with its list's, a read-back with the image it holds, two
// images), at the speed of memcmp.
namespace rompack {

// How many of the first bytes of `a` and `b` are the same, at most the
// shorter one's size: the offset of their first difference, if they differ
// there.
std::size_t same_prefix(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

}  // namespace rompack
