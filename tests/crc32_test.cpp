#include "inspect/crc32.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/temp_dir.h"

namespace rompack::inspect {
namespace {

std::uint32_t crc_of(std::string_view text) {
    return crc32({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(Crc32, MatchesTheCommonIeeeChecksum) {
    EXPECT_EQ(crc_of(""), 0x00000000u);
    EXPECT_EQ(crc_of("123456789"), 0xCBF43926u);  // the check value of CRC-32/ISO-HDLC
    EXPECT_EQ(crc_of("a"), 0xE8B7BE43u);
    EXPECT_EQ(crc_of("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    const std::string zeros(262144, '\0');
    EXPECT_EQ(crc_of(zeros), 0xE20EEA22u);
}

TEST(Crc32, PinsThePatternThatTheBrowserTestMakesToo) {
    // web/test/jobs.js makes the worked example's programs with a pattern of
    // its own, which must be pattern_bytes: it pins the same two checksums.
    EXPECT_EQ(crc_of(testing::pattern_bytes(300, 1)), 0x99EA1FF5u);
    EXPECT_EQ(crc_of(testing::pattern_bytes(20000, 2)), 0xFE9BADDAu);
}

}  // namespace
}  // namespace rompack::inspect
