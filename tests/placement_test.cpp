/*
 * Checks move_smallest_file_to_back on generated files named F0, F1 and so on by position. Each
 * case builds files from lengths, lets the call reorder them in place, and compares the joined
 * names with the expected order. A second test checks that contents travel with their names.
 */
#include "image/build_image.h"

#include <gtest/gtest.h>

#include "support/images.h"

namespace rompack {
namespace {

std::vector<FileContent> files_of_lengths(const std::vector<std::size_t>& lengths) {
    return testing::programs_of_lengths(lengths, "F%");
}

std::string order_of(const std::vector<FileContent>& files) {
    std::string order;
    for (const FileContent& file : files) {
        order += file.filename + " ";
    }
    return order;
}

TEST(MoveSmallestFileToBack, SwapsTheFirstSmallestRemainderWithTheLast) {
    struct Case {
        const char* label;
        std::vector<std::size_t> lengths;
        const char* order;
    };
    // Lengths are compared mod 4096: 20000 leaves 3616, so 300 is smaller and F0 goes last. The
    // first smallest swaps places with the last file and nothing else moves: remainders 100, 0, 0,
    // 5 pick F1, which trades with F3.
    const Case cases[] = {
        {"worked example", {300, 20000}, "F1 F0 "},
        {"remainders 100, 0, 0, 5", {100, 4096, 8192, 5}, "F0 F3 F2 F1 "},
        {"smallest already last", {3000, 2000, 1000}, "F0 F1 F2 "},
        {"empty file goes last", {5, 0, 7}, "F0 F2 F1 "},
        {"an earlier whole block wins over an empty file", {4096, 0, 7}, "F2 F1 F0 "},
        {"among equals the first goes", {10, 10, 10}, "F2 F1 F0 "},
        {"ties after a larger one", {20, 10, 10, 30}, "F0 F3 F2 F1 "},
        {"compares mod 4096, not length", {4095, 4097, 300}, "F0 F2 F1 "},
        {"one file", {123}, "F0 "},
    };
    for (const Case& c : cases) {
        std::vector<FileContent> files = files_of_lengths(c.lengths);
        move_smallest_file_to_back("M048", files);
        EXPECT_EQ(order_of(files), c.order) << c.label;
    }
}

TEST(MoveSmallestFileToBack, KeepsNamesAndContentsTogether) {
    std::vector<FileContent> files = files_of_lengths({300, 20000});
    // Marks F0's content, so its bytes can be recognised after the swap.
    files[0].content[0] = 0x11;
    move_smallest_file_to_back("M049", files);
    EXPECT_EQ(files[1].filename, "F0");
    EXPECT_EQ(files[1].content.size(), 300u);
    EXPECT_EQ(files[1].content[0], 0x11);
}

}  // namespace
}  // namespace rompack
