#include "common/same_bytes.h"

#include <algorithm>
#include <cstring>

namespace rompack {

std::size_t same_prefix(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    // A block at a time by memcmp, then byte for byte within the block that
    // differs: a loop of its own over every byte is many times slower, and
    // more so where the build counts each comparison (the fuzzers).
    constexpr std::size_t block = 4096;
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t at = 0;
    while (at < common) {
        const std::size_t n = std::min(block, common - at);
        if (std::memcmp(a.data() + at, b.data() + at, n) != 0) {
            while (a[at] == b[at]) {
                ++at;
            }
            return at;
        }
        at += n;
    }
    return common;
}

}  // namespace rompack
