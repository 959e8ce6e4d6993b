/*
 * Pins the 16 bytes of a directory entry for given names, lengths and sectors. The records are
 * made directly, without the placement step, so a row can pair any length with any sector. One
 * table compares whole entries as hex text, a second looks only at the two length bytes, and the
 * death tests cover records that must abort instead of being encoded.
 */
#include "image/directory_entry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace rompack {
namespace {

std::string hex(const DirectoryEntry& entry) {
    std::string text;
    // Room for two digits, the space and the terminator that snprintf adds.
    char byte[4];
    for (const std::uint8_t b : entry) {
        std::snprintf(byte, sizeof byte, "%02X ", b);
        text += byte;
    }
    text.pop_back();
    return text;
}

FileContent placed(const char* name, std::size_t length, std::int64_t sector) {
    return {name, Bytes(length), sector};
}

TEST(CreateDirectoryEntry, EncodesNameLengthAndSector) {
    struct Case {
        const char* name;
        std::size_t length;
        std::int64_t sector;
        const char* bytes;
    };
    const Case cases[] = {
        // The two entries of the worked example.
        {"BIG.BAS", 20000, 0, "00 42 C9 47 20 20 20 20 A0 C2 41 53 01 00 00 1D"},
        {"HELLO.COM", 300, 160, "00 48 C5 4C 4C 4F 20 20 A0 C3 4F 4D 00 A0 00 03"},
        {"A.X", 4096, 0, "00 41 A0 20 20 20 20 20 A0 D8 20 20 00 00 00 20"},
        {"PROG.", 0, 32, "00 50 D2 4F 47 20 20 20 A0 A0 20 20 00 20 00 00"},
        {"README", 16383, 4064, "00 52 C5 41 44 4D 45 20 A0 A0 20 20 00 E0 0F 80"},
        {".PROFILE", 16384, 96, "00 2E D0 52 4F 46 49 4C C5 A0 20 20 01 60 00 00"},
        {"LONGNAME.COM", 16385, 256, "00 4C CF 4E 47 4E 41 4D C5 C3 4F 4D 01 00 01 01"},
        {"A.B.C", 16256, 0, "00 41 AE 42 20 20 20 20 A0 C3 20 20 00 00 00 7F"},
        {"X.Y", 16257, 0, "00 58 A0 20 20 20 20 20 A0 D9 20 20 00 00 00 80"},
        {"low er.c d", 500000, 0, "00 6C EF 77 20 65 72 20 A0 E3 20 64 1E 00 00 43"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(create_directory_entry("M049", placed(c.name, c.length, c.sector))), c.bytes)
            << c.name << " of " << c.length << " bytes at sector " << c.sector;
    }
}

TEST(CreateDirectoryEntry, SplitsLengthIntoClustersAndRoundedSectors) {
    struct Case {
        std::size_t length;
        int num_cluster;
        int num_remainder;
    };
    // Byte 12 counts whole 16384-byte units and byte 15 the 128-byte sectors of the rest, rounded
    // up. For 245759 that is 14 units and 16383 bytes over, hence 128 sectors; the rounding does
    // not carry into byte 12.
    const Case cases[] = {{0, 0, 0},       {1, 0, 1},         {128, 0, 1},     {129, 0, 2},
                          {16256, 0, 127}, {16257, 0, 128},   {16383, 0, 128}, {16384, 1, 0},
                          {16385, 1, 1},   {245759, 14, 128}, {507904, 31, 0}};
    for (const Case& c : cases) {
        const DirectoryEntry entry = create_directory_entry("M049", placed("F.C", c.length, 0));
        EXPECT_EQ(entry[12], c.num_cluster) << c.length;
        EXPECT_EQ(entry[15], c.num_remainder) << c.length;
    }
}

TEST(Bits, GetAndSet) {
    EXPECT_EQ(get_bit(0x80, 7), 1);
    EXPECT_EQ(get_bit(0x7F, 7), 0);
    EXPECT_EQ(get_bit(0x01, 0), 1);
    EXPECT_EQ(set_bit(0x20, 7), 0xA0);
    EXPECT_EQ(set_bit(0xA0, 7), 0xA0);
    EXPECT_EQ(set_bit(0x00, 0), 0x01);
}

TEST(CreateDirectoryEntryDeathTest, AbortsOnRecordsTheInputRulesNeverLetThrough) {
    EXPECT_DEATH(create_directory_entry("M048", placed("A.COM", 1, unplaced_sector)),
                 "rompack: internal error: .*starting_sector");
    // The first byte, 0xC3, already has bit 7 set, the bit that the entry uses for its own marks.
    EXPECT_DEATH(create_directory_entry("M048", placed("\xc3\xa4.COM", 1, 0)),
                 "rompack: internal error: get_bit");
    // The stem has nine characters, one more than the entry has room for.
    EXPECT_DEATH(create_directory_entry("M048", placed("LONGNAME1.COM", 1, 0)),
                 "rompack: internal error: .*max_stem_size");
}

}  // namespace
}  // namespace rompack
