/*
 * Checks the two helpers that turn numbers and raw bytes into text for messages: hex and
 * printable.
 */
#include "common/printable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace rompack::inspect {
namespace {

TEST(Hex, PadsToItsDigitsAndNeverCutsANumber) {
    struct Row {
        std::uint64_t value;
        int digits;
        bool prefix;
        const char* shown;
    };
    // The digits are a minimum: 0x512C in 5 gives 0x0512C, but 0xABCDEF in 2 keeps all six.
    // Without the prefix the letters are small.
    const Row rows[] = {
        {0, 6, true, "0x000000"},
        {0x512C, 5, true, "0x0512C"},
        {0xABCDEF, 2, true, "0xABCDEF"},
        {0x1F, 2, false, "1f"},
        {0xBF688AFC, 8, false, "bf688afc"},
        {0x7, 0, false, "7"},
        {std::numeric_limits<std::uint64_t>::max(), 4, true, "0xFFFFFFFFFFFFFFFF"},
        {std::numeric_limits<std::uint64_t>::max(), 20, false, "0000ffffffffffffffff"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(hex(row.value, row.digits, row.prefix), row.shown) << row.shown;
    }
}

TEST(Printable, ShowsPrintableAsciiAsItIsAndAnyOtherByteEscaped) {
    EXPECT_EQ(printable(std::string("A.COM", 5)), "A.COM");
    // The length is given because the text holds a zero byte, which would otherwise end it before
    // the Z.
    EXPECT_EQ(printable(std::string("\x1b[2J\n\x7f\xff\0Z", 9)), "\\x1b[2J\\x0a\\x7f\\xff\\x00Z");
}

}  // namespace
}  // namespace rompack::inspect
