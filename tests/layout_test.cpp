/*
 * Checks the arithmetic that lays files into an image: each file is followed by zero fill up to a
 * 4096-byte block boundary, and the directory is built from 16-byte entries. Where a test needs
 * files, a list of lengths goes through place_files first, because the area size, the directory
 * fit and the entry bytes are worked out from placed files and their starting sectors.
 */
#include "image/layout.h"

#include <gtest/gtest.h>

#include "support/images.h"

namespace rompack {
namespace {

std::vector<FileContent> placed_of_lengths(const ModeConfig& config,
                                           const std::vector<std::size_t>& lengths) {
    return place_files(config, testing::programs_of_lengths(lengths));
}

TEST(Layout, ZeroFillReachesTheNextBlockAndIsNeverEmpty) {
    const ModeConfig config = get_config("M048");
    // A length already on a boundary, 0 included, gets a whole block of fill, so the result runs
    // from 1 to 4096. For 20000 the next boundary is 20480, which leaves 480.
    EXPECT_EQ(zero_fill_length(config, 0), 4096u);
    EXPECT_EQ(zero_fill_length(config, 1), 4095u);
    EXPECT_EQ(zero_fill_length(config, 300), 3796u);
    EXPECT_EQ(zero_fill_length(config, 4095), 1u);
    EXPECT_EQ(zero_fill_length(config, 4096), 4096u);
    EXPECT_EQ(zero_fill_length(config, 20000), 480u);
    EXPECT_EQ(zero_fill_length(config, (std::uint64_t{5} << 30) + 1), 4095u);
}

TEST(Layout, PlacesEachFileWhereThePreviousFillEnds) {
    const ModeConfig config = get_config("M048");
    const std::vector<FileContent> placed = placed_of_lengths(config, {20000, 300, 0, 4096, 1});
    // Sectors are 128 bytes: 20000 plus 480 of fill is 20480 bytes, or 160 sectors. The empty file
    // still takes 32 sectors, and the 4096-byte one takes 64 because its fill is a full block.
    const std::int64_t sectors[] = {0, 160, 192, 224, 288};
    for (std::size_t k = 0; k < placed.size(); ++k) {
        EXPECT_EQ(placed[k].starting_sector, sectors[k]) << k;
        EXPECT_EQ(placed[k].filename, "F" + std::to_string(k) + ".C");
    }
    EXPECT_EQ(file_area_size(config, placed), 40960u);
}

TEST(Layout, CountsFreeBlocksWithoutTheDirectoryBlock) {
    struct Case {
        const char* modus;
        std::uint64_t area;
        std::int64_t free;
    };
    // M048 has 64 blocks and M049 has 128. An area of 24576 is 6 blocks, so 64 - 6 - 1 = 57 stay
    // free. A completely taken image gives 0, not -1.
    const Case cases[] = {{"M048", 24576, 57}, {"M048", 8192, 61},   {"M048", 258048, 0},
                          {"M048", 262144, 0}, {"M049", 24576, 121}, {"M049", 4096, 126},
                          {"M049", 524288, 0}, {"M049", 520192, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(free_blocks(get_config(c.modus), c.area), c.free) << c.modus << " " << c.area;
    }
}

TEST(Layout, DirectoryFitsInAFullImageOnlyInTheLastFill) {
    struct Case {
        const char* modus;
        std::vector<std::size_t> lengths;
        bool fits;
    };
    // 63 blocks of M048 taken by one file; the second file's fill holds the directory.
    const std::size_t first = 63 * 4096 - 1;
    // The directory needs 512 bytes in M048 and 1024 in M049. With no block left, the last fill
    // must be that long: 3584 leaves 512, 3585 only 511. The final row takes 63 blocks, so a free
    // one remains.
    const Case cases[] = {
        {"M048", {first, 4096 - 512}, true},
        {"M048", {first, 4096 - 511}, false},
        {"M048", {first, 0}, true},
        {"M048", {20000, 300}, true},
        {"M049", {first, 65 * 4096 - 1024}, true},
        {"M049", {first, 65 * 4096 - 1023}, false},
        {"M048", {first - 4096, 100}, true},
    };
    for (const Case& c : cases) {
        const ModeConfig config = get_config(c.modus);
        EXPECT_EQ(directory_fits(config, placed_of_lengths(config, c.lengths)), c.fits)
            << c.modus << " last " << c.lengths.back();
    }
}

TEST(Layout, DirectoryRegionHoldsEntriesThenUnusedOnes) {
    const ModeConfig config = get_config("M048");
    const std::vector<FileContent> placed = placed_of_lengths(config, {20000, 300});
    const Bytes region = directory_region("M048", placed);
    ASSERT_EQ(region.size(), 512u);
    EXPECT_EQ(region[0], 0x00);
    EXPECT_EQ(region[1], 'F');
    // Byte 13 of the second entry holds its starting sector, 20480 / 128 = 160.
    EXPECT_EQ(region[16 + 13], 160);
    for (std::size_t k = 32; k < region.size(); ++k) {
        ASSERT_EQ(region[k], 0xE5) << k;
    }

    std::vector<std::size_t> lengths(64, 10);
    const Bytes full = directory_region("M049", placed_of_lengths(get_config("M049"), lengths));
    ASSERT_EQ(full.size(), 1024u);
    EXPECT_EQ(full[1008], 0x00);  // the 64th entry, no unused one after it
    EXPECT_EQ(full[1009], 'F');
}

}  // namespace
}  // namespace rompack
