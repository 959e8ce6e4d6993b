#include "inspect/block_map.h"

#include <gtest/gtest.h>

#include "common/error.h"

#include <algorithm>
#include <random>
#include <string>

#include "image/build_image.h"
#include "support/images.h"

namespace rompack::inspect {
namespace {

std::string map_of(const char* modus, const std::vector<std::size_t>& lengths) {
    const BuiltImage image =
        build_image(modus, testing::programs_of_lengths(lengths)).value_or_throw<InputError>();
    return block_map(read_image(image.bytes()));
}

std::string blocks(const std::string& head, std::size_t total) {
    std::string all = head + std::string(total - head.size() - 1, '.');
    return all + 'D';
}

TEST(BlockMap, ShowsProgramsFillsFreeBlocksAndTheDirectory) {
    struct Row {
        const char* label;
        const char* modus;
        std::vector<std::size_t> lengths;
        std::string expected;
    };
    const Row rows[] = {
        // BIG.BAS takes 5 blocks, HELLO.COM the sixth.
        {"the worked example", "M048", {300, 20000}, blocks("PPPPPP", 64)},
        // A whole block is followed by a whole block of zeros; so is an empty program.
        {"a whole block", "M048", {4096}, blocks("Pz", 64)},
        {"an empty program", "M048", {0}, blocks("z", 64)},
        // Placed 100, 8192, 4096: the smallest length mod 4096 goes last.
        {"whole blocks between others", "M048", {4096, 8192, 100}, blocks("PPPzPz", 64)},
        {"M049", "M049", {300}, blocks("P", 128)},
        // The directory sits in the last program's fill.
        {"a full image", "M048", {262144 - 4096 - 600}, std::string(63, 'P') + "D"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(map_of(row.modus, row.lengths), row.expected) << row.label;
    }
    EXPECT_EQ(block_map(read_image(Bytes(1000, 0))), "");
}

TEST(BlockMap, ShowsGapsAsNeitherFreeNorAProgramsAndNamesEachBlocksEntry) {
    // HELLO.COM moved two blocks on in a damaged image: the blocks between
    // are a gap, and the free ones are as many as the listing counts.
    Bytes image = testing::worked_example().bytes();
    image[262144 - 512 + 16 + 13] += 64;
    const ImageReport report = read_image(image);
    const std::string map = block_map(report);
    EXPECT_EQ(map, blocks("PPPPPggP", 64));
    EXPECT_EQ(std::count(map.begin(), map.end(), '.'), report.blocks_free);
    const std::vector<int> entries = block_entries(report);
    ASSERT_EQ(entries.size(), 64u);
    EXPECT_EQ(std::vector<int>(entries.begin(), entries.begin() + 9),
              (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 2, 0}));
    EXPECT_EQ(block_entries(read_image(testing::worked_example().bytes()))[5], 2);
    EXPECT_TRUE(block_entries(read_image(Bytes(1000, 0))).empty());
}

// The blocks that a problem of the report is about, for damage of each kind
// to the worked example (BIG.BAS in blocks 1 to 5, HELLO.COM in the sixth).
TEST(BlockMap, MarksTheBlocksThatAProblemIsAbout) {
    constexpr std::size_t directory = 262144 - 512;
    constexpr std::size_t hello = directory + 16;  // entry 2
    struct Row {
        const char* label;
        void (*damage)(Bytes& image);
        std::vector<std::size_t> marked;  // from 0
    };
    const Row rows[] = {
        {"a byte in a free block", [](Bytes& image) { image[100000] = 1; }, {24}},
        {"a byte in a program's zero fill", [](Bytes& image) { image[20200] = 1; }, {4}},
        {"an entry's first byte", [](Bytes& image) { image[hello] = 1; }, {63}},
        {"an unused entry that is not all 0xE5", [](Bytes& image) { image[hello + 20] = 0; }, {63}},
        // Sector 161 for 160: not on a block, and not where BIG.BAS's fill ends.
        {"a start off its block", [](Bytes& image) { image[hello + 13] += 1; }, {5}},
        // Sector 32 for 160: inside BIG.BAS, whose bytes then reach into
        // HELLO.COM's, and HELLO.COM's old bytes are left where zeros must be.
        {"two programs that share blocks",
         [](Bytes& image) { image[hello + 13] = 32; },
         {1, 2, 3, 4, 5}},
    };
    EXPECT_TRUE(read_image(testing::worked_example().bytes()).concerns.empty());
    for (const Row& row : rows) {
        Bytes image = testing::worked_example().bytes();
        row.damage(image);
        const ImageReport report = read_image(image);
        ASSERT_EQ(report.kind, FileKind::image) << row.label;
        EXPECT_FALSE(report.problems.empty()) << row.label;
        std::vector<std::size_t> marked;
        const std::vector<MapBlock> blocks = map_blocks(report);
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            if (blocks[b].problem) {
                marked.push_back(b);
            }
        }
        EXPECT_EQ(marked, row.marked) << row.label;
    }
}

TEST(BlockMap, CountsAsManyFreeBlocksAsTheReportForRandomJobs) {
    std::mt19937_64 random(12);
    int packed = 0;
    for (int round = 0; round < 300; ++round) {
        const testing::RandomJob job = testing::random_job(random);
        std::uint64_t total = 0;
        for (const FileContent& program : job.programs) {
            total += (program.content.size() / 4096 + 1) * 4096;
        }
        if (total > (job.modus == "M048" ? 262144u : 524288u) - 4096) {
            continue;  // too large, or a full image, which the rows above cover
        }
        const ImageReport report =
            read_image(build_image(job.modus, job.programs).value_or_throw<InputError>().bytes());
        const std::string map = block_map(report);
        ASSERT_EQ(map.size(), static_cast<std::size_t>(report.blocks_total));
        EXPECT_EQ(std::count(map.begin(), map.end(), '.'), report.blocks_free) << map;
        EXPECT_EQ(map.back(), 'D');
        ++packed;
    }
    EXPECT_GT(packed, 100);
}

}  // namespace
}  // namespace rompack::inspect
