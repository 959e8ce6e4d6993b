// The writing steps, run one by one on the image in memory, so that the state
// the image is in after each step, and after each refusal, shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/error.h"
#include "image/build_image.h"
#include "support/error_message.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace rompack {
namespace {

using namespace std::string_literals;

using testing::pattern_bytes;

// The same length and seed give the same bytes, so a test can make the contents again to compare;
// different seeds tell the files of one image apart. The sector stays unplaced until
// write_files_with_padding assigns it.
FileContent file(const char* name, std::size_t length, unsigned seed) {
    const std::string bytes = pattern_bytes(length, seed);
    return {name, Bytes(bytes.begin(), bytes.end()), unplaced_sector};
}

// The offset may equal the size, which gives an empty string, but substr throws beyond it. A count
// that runs past the end is cut there.
std::string text(const Bytes& bytes, std::size_t offset = 0,
                 std::size_t count = std::string::npos) {
    return std::string(bytes.begin(), bytes.end()).substr(offset, count);
}

// The offset must not exceed the size; at exactly the size the range is empty and the result is
// true.
bool all_zero_from(const Bytes& bytes, std::size_t offset) {
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end(),
                       [](std::uint8_t byte) { return byte == 0; });
}

std::vector<FileContent> files_of_lengths(const std::vector<std::size_t>& lengths) {
    return testing::programs_of_lengths(lengths, "F%");
}

// Each name is followed by a space, the last one too, so the expected strings in the table end
// with a space.
std::string order_of(const std::vector<FileContent>& files) {
    std::string order;
    for (const FileContent& file : files) {
        order += file.filename + " ";
    }
    return order;
}

// The key is the length mod 4096, and the move is a swap, not a rotation. Lengths 100, 4096, 8192,
// 5 have remainders 100, 0, 0, 5: the first 0 is F1, which trades places with F3, while F2 stays
// where it is.
TEST(MoveSmallestFileToBack, SwapsTheFirstSmallestRemainderWithTheLast) {
    struct Case {
        const char* label;
        std::vector<std::size_t> lengths;
        const char* order;
    };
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
    // Marks the file that is about to move, so that its contents can be told from the other's
    // after the swap.
    files[0].content[0] = 0x11;
    move_smallest_file_to_back("M049", files);
    EXPECT_EQ(files[1].filename, "F0");
    EXPECT_EQ(files[1].content.size(), 300u);
    EXPECT_EQ(files[1].content[0], 0x11);
}

std::string message_of(const std::function<void()>& step) {
    return testing::message_of<InputError>(step);
}

TEST(ImageWriter, WritesTheWorkedExampleStepByStep) {
    std::vector<FileContent> files{file("HELLO.COM", 300, 1), file("BIG.BAS", 20000, 2)};
    // Both texts are taken before the swap changes the indexes and before the vector is moved
    // away.
    const std::string hello = text(files[0].content);
    const std::string big = text(files[1].content);

    move_smallest_file_to_back("M048", files);
    ImagePieces image;
    const std::vector<FileContent> placed =
        write_files_with_padding("M048", std::move(files), image).value_or_throw<InputError>();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].filename, "BIG.BAS");
    EXPECT_EQ(placed[0].starting_sector, 0);
    EXPECT_EQ(placed[1].filename, "HELLO.COM");
    EXPECT_EQ(placed[1].starting_sector, 160);
    // BIG.BAS fills 5 blocks, 20480 bytes, of which 480 are zeros; HELLO.COM fills one, 300 + 3796
    // = 4096. Its sector above follows from this: 20480 / 128 = 160.
    const std::string area = big + std::string(480, '\0') + hello + std::string(3796, '\0');
    EXPECT_TRUE(text(image.flatten()) == area) << "the file area differs";

    // The same file area again, for the state after the fill and the cut.
    ImagePieces padded;
    const std::vector<FileContent> placed_again =
        write_files_with_padding("M048", placed, padded).value_or_throw<InputError>();
    // Of the 64 blocks of 4096 bytes, 6 hold the files and the last one holds the directory, which
    // leaves 57 free.
    EXPECT_EQ(pad_file_until_directory("M048", placed_again, padded).value_or_throw<InputError>(),
              57);
    // The fill ends where the directory would begin, 512 bytes before the end of an M048 image.
    ASSERT_EQ(padded.size(), 262144u - 512);
    EXPECT_TRUE(text(padded.flatten(), 0, area.size()) == area);
    EXPECT_TRUE(all_zero_from(padded.flatten(), area.size()));

    // This image had no call to pad_file_until_directory: write_directory itself must bring it
    // from the end of the file area up to the directory, and it returns the same count of free
    // blocks.
    EXPECT_EQ(write_directory("M048", placed, image).value_or_throw<InputError>(), 57);
    std::string expected = area;
    expected.resize(262144 - 512, '\0');
    // The s suffix keeps the zero bytes inside the literal; as a plain C string it would end at
    // the first one, before anything was added.
    expected +=
        "\x00\x42\xC9\x47\x20\x20\x20\x20\xA0\xC2\x41\x53\x01\x00\x00\x1D"
        "\x00\x48\xC5\x4C\x4C\x4F\x20\x20\xA0\xC3\x4F\x4D\x00\xA0\x00\x03"s;
    // The two entries take 32 of the directory's 512 bytes; the 30 unused entries, 480 bytes, are
    // all 0xE5.
    expected.resize(262144, '\xE5');
    ASSERT_EQ(image.size(), expected.size());
    EXPECT_TRUE(text(image.flatten()) == expected) << "the image differs from the worked example";
}

TEST(ImageWriter, RefusesAnOverSizeFileAreaBeforeWritingAnyOfIt) {
    // 64 blocks of data and a whole block of zeros: 260 KiB.
    ImagePieces image;
    EXPECT_EQ(message_of([&] {
                  write_files_with_padding("M048", {file("BIG.BIN", 64 * 4096, 3)}, image)
                      .value_or_throw<InputError>();
              }),
              "fitting all files results in 260.0 kb, which is more than the 256.0 kb allowed");
    // The refusal leaves the pieces empty, so the same object can serve for the next attempts.
    EXPECT_EQ(image.size(), 0u);
    // 64 blocks and then 2: 264 KiB in mode M048, and the same files fit in
    // an M049 image.
    const auto two = [] {
        // The first file is one byte over 63 blocks and takes 64; the second is one byte over a
        // block and takes 2. That makes 66 blocks, or 66 * 4 = 264 KiB.
        return std::vector{file("A.BIN", 63 * 4096 + 1, 4), file("B.BIN", 4097, 5)};
    };
    EXPECT_EQ(message_of([&] {
                  write_files_with_padding("M048", two(), image).value_or_throw<InputError>();
              }),
              "fitting all files results in 264.0 kb, which is more than the 256.0 kb allowed");
    EXPECT_EQ(image.size(), 0u);
    const std::vector<FileContent> placed =
        write_files_with_padding("M049", two(), image).value_or_throw<InputError>();
    EXPECT_EQ(placed.size(), 2u);
    // Exactly 66 blocks also shows that neither refused attempt left bytes behind in the shared
    // pieces.
    EXPECT_EQ(image.size(), 66u * 4096);
}

TEST(ImageWriter, FullImageKeepsTheDirectoryInTheLastFillOrIsRefused) {
    // The first file takes 63 blocks; the second one's fill must hold the 512
    // bytes of the directory.
    for (const std::size_t fill : {512u, 511u}) {
        SCOPED_TRACE(fill);
        // A.BIN ends one byte short of block 63's end, so it gets a single zero and no extra
        // block. B.BIN has 3584 bytes for a fill of 512 and 3585 for a fill of 511.
        std::vector<FileContent> files{file("A.BIN", 63 * 4096 - 1, 4),
                                       file("B.BIN", 4096 - fill, 5)};
        ImagePieces image;
        const std::vector<FileContent> placed =
            write_files_with_padding("M048", std::move(files), image).value_or_throw<InputError>();
        ASSERT_EQ(image.size(), 262144u);
        // The file area alone fits in both rounds. With 511 bytes of fill the directory is one
        // byte too large, and only write_directory finds that out.
        if (fill == 511) {
            EXPECT_EQ(message_of([&] {
                          write_directory("M048", placed, image).value_or_throw<InputError>();
                      }),
                      "cannot fit directory :/");
            continue;
        }
        EXPECT_EQ(write_directory("M048", placed, image).value_or_throw<InputError>(), 0);
        // The directory replaces the last fill instead of being added after it, so the image keeps
        // its size and B.BIN's 3584 bytes end right where the directory starts.
        const Bytes bytes = image.flatten();
        ASSERT_EQ(bytes.size(), 262144u);
        EXPECT_EQ(text(bytes, 63 * 4096, 3584), text(placed[1].content));
        // An entry is 16 bytes and its name starts at its second byte, whose high bit stays clear,
        // so the first letter can be compared as it is.
        EXPECT_EQ(bytes[262144 - 512 + 1], 'A');
        EXPECT_EQ(bytes[262144 - 512 + 16 + 1], 'B');
        EXPECT_EQ(bytes.back(), 0xE5);
    }
}

TEST(ImageWriter, FillAndCutLeaveTheImageLessItsDirectory) {
    ImagePieces image;
    const std::vector<FileContent> placed =
        write_files_with_padding("M049", {file("A.BIN", 4096, 6)}, image)
            .value_or_throw<InputError>();
    EXPECT_EQ(image.size(), 8192u);
    // An M049 image has 128 blocks: the file takes one, the block of zeros after its whole block
    // another, and the directory's block is not counted as free, so 125 remain. Its directory is
    // 1024 bytes, twice that of M048.
    EXPECT_EQ(pad_file_until_directory("M049", placed, image).value_or_throw<InputError>(), 125);
    const Bytes bytes = image.flatten();
    ASSERT_EQ(bytes.size(), 524288u - 1024);
    EXPECT_EQ(text(bytes, 0, 4096), text(placed[0].content));
    EXPECT_TRUE(all_zero_from(bytes, 4096));
}

TEST(BuildImage, RunsTheStepsInTheirOrder) {
    // The placement comes first: HELLO.COM goes last, after BIG.BAS.
    BuiltImage built = build_image("M048", {file("HELLO.COM", 300, 1), file("BIG.BAS", 20000, 2)})
                           .value_or_throw<InputError>();
    ASSERT_EQ(built.placed.size(), 2u);
    EXPECT_EQ(built.placed[1].filename, "HELLO.COM");
    EXPECT_EQ(built.placed[1].starting_sector, 160);
    EXPECT_EQ(built.free_blocks, 57);
    const Bytes bytes = built.bytes();
    ASSERT_EQ(bytes.size(), 262144u);
    EXPECT_EQ(text(bytes, 20480, 300), pattern_bytes(300, 1));
    EXPECT_EQ(text(bytes, 262144 - 512 + 16, 16),
              "\x00\x48\xC5\x4C\x4C\x4F\x20\x20\xA0\xC3\x4F\x4D\x00\xA0\x00\x03"s);

    // Refusals from inside the steps must come out of build_image with their message unchanged:
    // this one arises while the files are placed, the next one while the directory is written.
    EXPECT_EQ(message_of([] {
                  build_image("M048", {file("BIG.BIN", 64 * 4096, 3)}).value_or_throw<InputError>();
              }),
              "fitting all files results in 260.0 kb, which is more than the 256.0 kb allowed");
    EXPECT_EQ(message_of([] {
                  // B.BIN leaves 4096 - 3585 = 511 bytes of fill, one too few for the directory.
                  build_image("M048", {file("A.BIN", 63 * 4096 - 1, 4), file("B.BIN", 3585, 5)})
                      .value_or_throw<InputError>();
              }),
              "cannot fit directory :/");
}

}  // namespace
}  // namespace rompack
