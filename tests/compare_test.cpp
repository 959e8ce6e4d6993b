#include "inspect/compare.h"

#include <gtest/gtest.h>

#include "support/images.h"

namespace rompack::inspect {
namespace {

TEST(CompareImages, NamesWhatTheFirstDifferenceFallsIn) {
    const BuiltImage expected = testing::worked_example();  // BIG.BAS at 0, HELLO.COM at 20480
    struct Case {
        const char* label;
        std::size_t offset;  // the byte changed, or the new size when `truncate`
        bool truncate;
        const char* where;
    };
    const Case cases[] = {
        {"first program's data", 0, false, "entry 1 (BIG.BAS)"},
        {"its last byte", 19999, false, "entry 1 (BIG.BAS)"},
        {"its zero fill", 20000, false, "the zero fill after entry 1 (BIG.BAS)"},
        {"second program", 20480 + 299, false, "entry 2 (HELLO.COM)"},
        {"second fill", 20480 + 300, false, "the zero fill after entry 2 (HELLO.COM)"},
        {"zeros before the directory", 24576, false, "the zero bytes before the directory"},
        {"first directory entry", 262144 - 512, false, "directory entry 1"},
        {"an unused entry", 262144 - 1, false, "directory entry 32"},
        {"a truncated image", 1000, true, "entry 1 (BIG.BAS)"},
    };
    for (const Case& c : cases) {
        Bytes actual = expected.bytes();
        if (c.truncate) {
            actual.resize(c.offset);
        } else {
            actual[c.offset] ^= 0x01;
        }
        const Comparison comparison = compare_images(expected, actual, "list.txt");
        EXPECT_FALSE(comparison.identical) << c.label;
        EXPECT_EQ(comparison.offset, c.offset) << c.label;
        EXPECT_EQ(comparison.where, c.where) << c.label;
    }

    Bytes longer = expected.bytes();
    longer.push_back(0);
    const Comparison past_the_end = compare_images(expected, longer, "list.txt");
    EXPECT_FALSE(past_the_end.identical);
    EXPECT_EQ(past_the_end.offset, 262144u);
    EXPECT_EQ(past_the_end.where, "the bytes past the image's end");

    EXPECT_TRUE(compare_images(expected, expected.bytes(), "list.txt").identical);
}

}  // namespace
}  // namespace rompack::inspect
