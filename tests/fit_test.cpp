/*
 * Checks the verdict that fit_of gives from program lengths alone, and the choice
 * fewest_to_leave_out makes when they do not fit. A table pins the block counts at the edges, then
 * random jobs are both judged by fit_of and built by build_image, and the two must agree. The
 * later tests use fit_of as their yardstick, so they rest on that agreement. They feed it what
 * remains after leaving programs out, and compare the number left out with a search through all
 * subsets.
 */
#include "image/fit.h"

#include <gtest/gtest.h>

#include <random>

#include "image/build_image.h"
#include "support/images.h"

namespace rompack {
namespace {

// In bytes. An M048 image of 262144 bytes has 64 blocks, an M049 image of 524288 has 128.
constexpr std::uint64_t block = 4096;

// Lengths of `count` programs of `blocks` blocks each whose zero fill is
// `fill` bytes.
std::vector<std::uint64_t> programs(std::size_t count, std::uint64_t blocks, std::uint64_t fill) {
    // programs(1, 40, 1) is one program of 163839 bytes. The fill must be at least 1: a length on
    // a block boundary takes one block more, so a fill of 0 would not give `blocks` blocks.
    return std::vector<std::uint64_t>(count, blocks * block - fill);
}

// Joins two lists in order, so the positions in left_out count through the first list and then the
// second. It has to be declared in this namespace, as the argument types alone would lead the
// lookup to std.
std::vector<std::uint64_t> operator+(std::vector<std::uint64_t> a,
                                     const std::vector<std::uint64_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Fit, SaysWhatRompackMakesOfTheLengthsAndByHowManyBlocksTheyMiss) {
    struct Row {
        const char* label;
        const char* modus;
        std::vector<std::uint64_t> lengths;
        const char* refusal;  // "" for none
        bool too_many;
        std::uint64_t program_blocks;
        bool directory_in_fill;
        std::uint64_t blocks_over;
        std::int64_t blocks_free;
    };
    // The directory needs 512 bytes in M048 and 1024 in M049, either inside one program's fill or
    // in a block of its own. So 63 blocks and the directory's make 64 with none free, while 64
    // blocks fit with a fill of 512 but are one over with 511. At 65 blocks the refusal speaks of
    // the programs alone, 65 * 4 = 260.0 kb, though blocks_over is 2 when the directory needs a
    // block as well.
    const Row rows[] = {
        {"none", "M048", {}, "", false, 0, false, 0, 63},
        {"an empty program takes a block", "M048", {0}, "", false, 1, false, 0, 62},
        {"63 blocks and the directory's", "M048", programs(1, 40, 1) + programs(1, 23, 1), "",
         false, 63, false, 0, 0},
        {"64 blocks, the directory in a fill", "M048", programs(1, 63, 1) + programs(1, 1, 512), "",
         false, 64, true, 0, 0},
        {"64 blocks, no fill holds the directory", "M048", programs(1, 63, 1) + programs(1, 1, 511),
         "cannot fit directory :/", false, 64, false, 1, 0},
        {"65 blocks, a fill holds the directory", "M048",
         programs(1, 41, 1) + programs(1, 23, 1) + programs(1, 1, 4000),
         "fitting all files results in 260.0 kb, which is more than the 256.0 kb allowed", false,
         65, true, 1, 0},
        {"65 blocks and the directory's", "M048", programs(1, 41, 1) + programs(1, 24, 1),
         "fitting all files results in 260.0 kb, which is more than the 256.0 kb allowed", false,
         65, false, 2, 0},
        {"33 programs in 32 entries", "M048", programs(33, 1, 100), "", true, 33, false, 0, 30},
        {"M049's 128 blocks, the directory's 1024 bytes in a fill", "M049",
         programs(1, 127, 1) + programs(1, 1, 1024), "", false, 128, true, 0, 0},
        {"M049's 128 blocks, a fill of 1023", "M049", programs(1, 127, 1) + programs(1, 1, 1023),
         "cannot fit directory :/", false, 128, false, 1, 0},
    };
    for (const Row& row : rows) {
        const Fit fit = fit_of(get_config(row.modus), row.lengths);
        SCOPED_TRACE(row.label);
        EXPECT_EQ(fit.refusal ? fit.refusal->message : "", row.refusal);
        EXPECT_EQ(fit.too_many, row.too_many);
        // Too many programs is no refusal, yet it does not fit either: 33 programs of one block
        // leave room but exceed the 32 entries.
        EXPECT_EQ(fit.fits(), *row.refusal == '\0' && !row.too_many);
        EXPECT_EQ(fit.program_blocks, row.program_blocks);
        EXPECT_EQ(fit.directory_in_fill, row.directory_in_fill);
        EXPECT_EQ(fit.blocks_over, row.blocks_over);
        // The free blocks are compared just for lengths that fit.
        if (fit.fits()) {
            EXPECT_EQ(fit.blocks_free, row.blocks_free);
        }
    }
}

// The verdict from the lengths alone is the one that building the image gives.
TEST(Fit, AgreesWithBuildingTheImage) {
    std::mt19937_64 random(35);
    int refused = 0;
    int full = 0;
    for (int round = 0; round < 400; ++round) {
        testing::RandomJob job = testing::random_job(random);
        // Now and then a program that fills the rest of the image but for
        // a fill about the directory's size, to reach its refusal too.
        std::uint64_t area = 0;
        for (const FileContent& program : job.programs) {
            // A program takes its length divided by the block size, rounded down, plus one: 0
            // bytes take one block and 4096 take two.
            area += (program.content.size() / block + 1) * block;
        }
        const ModeConfig config = get_config(job.modus);
        // At least one whole block must be left, or the length computed below would wrap around.
        if (round % 3 == 0 && area + block <= config.final_file_size) {
            // The fill is from 2 below the directory's size to 1 above it, 510 to 513 for M048, so
            // both outcomes come up.
            const std::uint64_t fill = directory_region_size(config) - 2 + random() % 4;
            // With 40 blocks used and a fill of 510, the length is 262144 - 163840 - 510 = 97794
            // bytes, which takes the other 24 blocks and leaves the directory none of its own.
            job.programs.push_back(
                {"LAST.BIN", Bytes(config.final_file_size - area - fill, 1), unplaced_sector});
        }
        std::vector<std::uint64_t> lengths;
        for (const FileContent& program : job.programs) {
            lengths.push_back(program.content.size());
        }
        const Fit fit = fit_of(config, lengths);
        const Expected<BuiltImage> built = build_image(job.modus, job.programs);
        // ASSERT, because the branches below read either built or fit.refusal, going by built
        // alone.
        ASSERT_EQ(static_cast<bool>(fit.refusal), !built) << round;
        if (built) {
            EXPECT_EQ(fit.blocks_free, built->free_blocks) << round;
            full += built->free_blocks == 0 ? 1 : 0;
        } else {
            EXPECT_EQ(fit.refusal->message, built.failure().message) << round;
            ++refused;
        }
    }
    // Without these counts the test could pass on jobs that never come near the limits.
    EXPECT_GT(refused, 20);
    EXPECT_GT(full, 20);
}

TEST(Fit, LeavesOutTheFewestProgramsForTheRestToFit) {
    struct Row {
        const char* label;
        const char* modus;
        std::vector<std::uint64_t> lengths;
        std::vector<std::size_t> left_out;
    };
    // The positions are compared as a list, so they must come in ascending order. In the row where
    // one program stays, 33 programs take 66 blocks. Without position 32 the rest take all 64 with
    // fills of 1 byte; without position 31 they take 64 too, but one fill of 4000 holds the
    // directory.
    const Row rows[] = {
        {"nothing when they fit", "M048", programs(3, 2, 1), {}},
        {"the largest", "M048", programs(1, 10, 1) + programs(1, 50, 1) + programs(1, 10, 1), {1}},
        {"of equals, the later", "M048", programs(2, 40, 1), {1}},
        {"two, where one is not enough", "M048", programs(3, 40, 1), {1, 2}},
        {"as many as are more than the entries", "M048", programs(34, 1, 1), {32, 33}},
        // Leaving out the last (of equals the later) leaves 32 programs of
        // 64 blocks whose fills cannot hold the directory: one of them goes
        // instead, and the one whose fill can stays.
        {"the one whose fill holds the directory stays",
         "M048",
         programs(32, 2, 1) + programs(1, 2, 4000),
         {31}},
        {"all, when each is too large alone", "M048", programs(2, 65, 1), {0, 1}},
    };
    for (const Row& row : rows) {
        const ModeConfig config = get_config(row.modus);
        const std::vector<std::size_t> out = fewest_to_leave_out(config, row.lengths);
        EXPECT_EQ(out, row.left_out) << row.label;
        std::vector<std::uint64_t> rest;
        for (std::size_t k = 0; k < row.lengths.size(); ++k) {
            if (std::find(out.begin(), out.end(), k) == out.end()) {
                rest.push_back(row.lengths[k]);
            }
        }
        // Checks the answer by itself as well: what remains has to fit.
        EXPECT_TRUE(fit_of(config, rest).fits()) << row.label;
    }
}

TEST(Fit, LeavesOutNoFewerThanAnySearchFinds) {
    // Against every subset, for small random jobs near an image's size.
    std::mt19937_64 random(7);
    const ModeConfig config = get_config("M048");
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint64_t> lengths;
        const std::size_t count = 2 + random() % 9;
        for (std::size_t k = 0; k < count; ++k) {
            // Up to 20 blocks with a fill of 1 to 4000 bytes, about half of them exactly 1. The
            // shortest is 4096 - 1 - 3999 = 96 bytes, so the subtraction cannot go below zero.
            lengths.push_back((1 + random() % 20) * block - 1 - random() % 2 * (random() % 4000));
        }
        // Leaving out all programs is the upper bound, since no programs fit.
        std::size_t fewest = count;
        // A set bit k means that program k is left out. With at most 10 programs there are at most
        // 1024 subsets.
        for (std::uint32_t subset = 0; subset < (1u << count); ++subset) {
            std::vector<std::uint64_t> rest;
            for (std::size_t k = 0; k < count; ++k) {
                if ((subset & (1u << k)) == 0) {
                    rest.push_back(lengths[k]);
                }
            }
            if (fit_of(config, rest).fits()) {
                fewest = std::min<std::size_t>(fewest, std::popcount(subset));
            }
        }
        // Just the number is compared, because several subsets of the same size may do.
        EXPECT_EQ(fewest_to_leave_out(config, lengths).size(), fewest) << round;
    }
}

}  // namespace
}  // namespace rompack
