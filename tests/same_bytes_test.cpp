/*
 * Checks the length same_prefix gives for the common start of two buffers, with b made from a copy
 * of a that is cut or lengthened and may have one byte changed.
 */
#include "common/same_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rompack {
namespace {

TEST(SamePrefix, FindsTheFirstDifferenceOnEitherSideOfABlock) {
    struct Row {
        const char* label;
        std::size_t a_size;
        std::size_t b_size;
        // Must lie below b_size, as it indexes b directly.
        std::size_t changed;  // the offset changed in b, or npos for none
        std::size_t same;
    };
    constexpr std::size_t none = std::string::npos;
    const Row rows[] = {
        {"both empty", 0, 0, none, 0},
        {"one empty", 10, 0, none, 0},
        {"alike", 262144, 262144, none, 262144},
        {"the first byte", 262144, 262144, 0, 0},
        {"the last byte of a block", 262144, 262144, 4095, 4095},
        {"the first byte of the next", 262144, 262144, 4096, 4096},
        {"the last byte", 262144, 262144, 262143, 262143},
        {"a shorter one, alike as far as it goes", 524288, 262147, none, 262147},
        {"a longer one, differing in it", 5000, 9000, 4999, 4999},
    };
    for (const Row& row : rows) {
        std::vector<std::uint8_t> a(row.a_size);
        for (std::size_t k = 0; k < a.size(); ++k) {
            // k * 7 alone repeats every 256 bytes; k / 251 shifts it, so that offset 4096 holds 16
            // where offset 0 holds 0, and blocks mixed up would differ.
            a[k] = static_cast<std::uint8_t>(k * 7 + k / 251);
        }
        std::vector<std::uint8_t> b(a.begin(), a.begin() + std::min(a.size(), row.b_size));
        b.resize(row.b_size, 0xA5);
        if (row.changed != none) {
            // XOR with a nonzero value is sure to change the byte.
            b[row.changed] ^= 0x40;
        }
        EXPECT_EQ(same_prefix(a, b), row.same) << row.label;
        EXPECT_EQ(same_prefix(b, a), row.same) << row.label << ", the other way";
    }
}

}  // namespace
}  // namespace rompack
