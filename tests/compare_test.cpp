/*
 * Checks how an image built from a list is compared with other bytes: the first difference is
 * named by the program, zero fill or directory entry it falls in, and where the sizes differ they
 * are said instead. The cases damage, cut or replace a built image and give compare_images the
 * bytes with the report on them. A read-back longer than the image is compared by its image part.
 */
#include "inspect/compare.h"
#include "inspect/report_text.h"

#include <gtest/gtest.h>

#include "support/images.h"

namespace rompack::inspect {
namespace {

Comparison compare(const BuiltImage& expected, const Bytes& actual) {
    return compare_images(expected, actual, read_image(actual), "list.txt");
}

TEST(CompareImages, NamesWhatTheFirstDifferenceFallsIn) {
    const BuiltImage expected = testing::worked_example();  // BIG.BAS at 0, HELLO.COM at 20480
    struct Case {
        const char* label;
        std::size_t offset;  // the byte changed
        const char* where;
    };
    // The offsets sit on edges. BIG.BAS is 20000 bytes, so 19999 is its last and 20000 starts the
    // fill that runs up to 20480, five blocks of 4096. HELLO.COM's 300 bytes end at 20779 and its
    // block at 24575. The directory is the last 512 bytes, 32 entries of 16, so the image's last
    // byte is in entry 32.
    const Case cases[] = {
        {"first program's data", 0, "entry 1 (BIG.BAS)"},
        {"its last byte", 19999, "entry 1 (BIG.BAS)"},
        {"its zero fill", 20000, "the zero fill after entry 1 (BIG.BAS)"},
        {"second program", 20480 + 299, "entry 2 (HELLO.COM)"},
        {"second fill", 20480 + 300, "the zero fill after entry 2 (HELLO.COM)"},
        {"zeros before the directory", 24576, "the zero bytes before the directory"},
        {"first directory entry", 262144 - 512, "directory entry 1"},
        {"an unused entry", 262144 - 1, "directory entry 32"},
    };
    for (const Case& c : cases) {
        Bytes actual = expected.bytes();
        // Flipping one bit changes the byte whatever it held, which a set value might not.
        actual[c.offset] ^= 0x01;
        const Comparison comparison = compare(expected, actual);
        EXPECT_FALSE(comparison.identical) << c.label;
        EXPECT_EQ(comparison.sizes, "") << c.label;
        EXPECT_EQ(comparison.offset, c.offset) << c.label;
        EXPECT_EQ(comparison.where, c.where) << c.label;
    }
    EXPECT_TRUE(compare(expected, expected.bytes()).identical);
    // The list's name as every name is shown, an escape sequence escaped.
    const BuiltImage escaped = build_image("M048", {{"\x1b[2J.COM", Bytes(10, 1), unplaced_sector}})
                                   .value_or_throw<InputError>();
    Bytes changed = escaped.bytes();
    changed[0] = 2;
    EXPECT_EQ(compare(escaped, changed).where, "entry 1 (\\x1b[2J.COM)");
    // A read-back by the image it holds, whatever follows it.
    for (const int rest : {0xFF, 0x00}) {
        Bytes read_back = expected.bytes();
        read_back.resize(524288, static_cast<std::uint8_t>(rest));
        const ImageReport report = read_image(read_back);
        // Only the image part is compared, so the sizes agree and the bytes appended above cannot
        // count as a difference. The report is of the whole read-back.
        const Comparison comparison =
            compare_images(expected, image_part(report, read_back), report, "list.txt");
        EXPECT_TRUE(comparison.identical) << rest;
        EXPECT_EQ(comparison_line(comparison),
                  "holds the image of list.txt in its first 262144 bytes");
    }
}

TEST(CompareImages, SaysSoWhenTheSizesDifferAndNamesNoOffset) {
    const BuiltImage expected = testing::worked_example();
    struct Case {
        const char* label;
        Bytes actual;
        ImageReport report;
        const char* sizes;
    };
    Bytes truncated = expected.bytes();
    truncated.resize(1000);
    const Bytes m049 = build_image("M049", testing::programs_of_lengths({300}))
                           .value_or_throw<InputError>()
                           .bytes();
    // The last two rows pass no bytes, so their sizes can come only from the report: 1u << 31 is
    // 2147483648, and a size not known is said as more than 8388608.
    const Case cases[] = {
        {"an M049 image", m049, read_image(m049),
         "this image is 524288 bytes (mode M049), the list's 262144 bytes (mode M048)"},
        {"a truncated image", truncated, read_image(truncated),
         "this image is 1000 bytes (no mode), the list's 262144 bytes (mode M048)"},
        {"one byte", Bytes(1, 7), read_image(Bytes(1, 7)),
         "this image is 1 byte (no mode), the list's 262144 bytes (mode M048)"},
        {"a large file not read",
         {},
         report_too_large(1u << 31, true),
         "this image is 2147483648 bytes (no mode), the list's 262144 bytes (mode M048)"},
        {"an endless pipe",
         {},
         report_too_large(0, false),
         "this image is more than 8388608 bytes (no mode), the list's 262144 bytes (mode M048)"},
    };
    for (const Case& c : cases) {
        const Comparison comparison = compare_images(expected, c.actual, c.report, "list.txt");
        EXPECT_FALSE(comparison.identical) << c.label;
        EXPECT_EQ(comparison.sizes, c.sizes) << c.label;
        EXPECT_EQ(comparison.where, "") << c.label;
    }
}

}  // namespace
}  // namespace rompack::inspect
