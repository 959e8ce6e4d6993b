// The writing steps, run one by one on a real file so that the state the
// output file is left in after each step, and after each failure, shows.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/input_error.h"
#include "image/directory.h"
#include "image/file_area.h"
#include "image/layout.h"
#include "image/placement.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace rompack {
namespace {

using namespace std::string_literals;

using testing::pattern_bytes;
using testing::TempDir;

// Starts out without a sector; the writing steps return the records with their places filled in.
// Different seeds keep the contents apart, so swapped programs would show.
FileContent file(const char* name, std::size_t length, unsigned seed) {
    const std::string bytes = pattern_bytes(length, seed);
    return {name, Bytes(bytes.begin(), bytes.end()), unplaced_sector};
}

std::string bytes_of(const FileContent& record) {
    return {record.content.begin(), record.content.end()};
}

// The output name stays the same in the M049 test too: the mode comes from the argument, not from
// the file name.
class ImageWriter : public ::testing::Test {
  protected:
    TempDir dir;
    // Declared after dir, because its initialiser uses dir and members are initialised in order of
    // declaration.
    std::string output = (dir.path() / "M048GAMES.ROM").string();
};

TEST_F(ImageWriter, WritesTheWorkedExampleToTheByte) {
    std::vector<FileContent> files{file("HELLO.COM", 300, 1), file("BIG.BAS", 20000, 2)};
    // Copies are taken now, since the files are moved away below.
    const std::string hello = bytes_of(files[0]);
    const std::string big = bytes_of(files[1]);
    dir.write("M048GAMES.ROM", "an old image that must go");

    // Has to come before the writing, which places the files in the order it gets them. Past their
    // last full block HELLO.COM has 300 bytes and BIG.BAS 3616, so HELLO.COM goes last.
    move_smallest_file_to_back("M048", files);
    const std::vector<FileContent> placed =
        write_files_with_padding("M048", std::move(files), output);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].filename, "BIG.BAS");
    EXPECT_EQ(placed[0].starting_sector, 0);
    EXPECT_EQ(placed[1].filename, "HELLO.COM");
    EXPECT_EQ(placed[1].starting_sector, 160);
    // BIG.BAS takes five blocks and HELLO.COM one: 6 * 4096 = 24576. The directory is not there
    // yet.
    EXPECT_EQ(std::filesystem::file_size(output), 24576u);

    // Returns the whole blocks still free before the directory: (262144 - 512 - 24576) / 4096 is
    // 57.9, rounded down to 57.
    EXPECT_EQ(write_directory("M048", placed, output), 57);

    // The zeros fill up the last block of each program: 20480 - 20000 = 480 and 4096 - 300 = 3796.
    std::string expected = big + std::string(480, '\0') + hello + std::string(3796, '\0');
    expected.resize(262144 - 512, '\0');
    // Both entries hold NUL bytes, so the s suffix is needed to keep them whole. The last four
    // bytes of the first give 1 * 128 + 29 = 157 sectors from sector 0; those of the second give 3
    // sectors from sector 160.
    expected +=
        "\x00\x42\xC9\x47\x20\x20\x20\x20\xA0\xC2\x41\x53\x01\x00\x00\x1D"
        "\x00\x48\xC5\x4C\x4C\x4F\x20\x20\xA0\xC3\x4F\x4D\x00\xA0\x00\x03"s;
    expected.resize(262144, '\xE5');
    const std::string image = dir.read("M048GAMES.ROM");
    ASSERT_EQ(image.size(), expected.size());
    // Compared inside EXPECT_TRUE, so a difference does not print two whole images.
    EXPECT_TRUE(image == expected) << "the image differs from the worked example";
}

TEST_F(ImageWriter, OverSizeFileAreaStaysBehindWithoutADirectory) {
    // 64 blocks of data and a whole block of zeros: 260 KiB.
    std::vector<FileContent> files{file("BIG.BIN", 64 * 4096, 3)};
    try {
        write_files_with_padding("M048", std::move(files), output);
        FAIL() << "accepted";
    } catch (const InputError& error) {
        EXPECT_EQ(error.message(),
                  "fitting all files results in 260.0 kb, which is more than the 256.0 kb "
                  "allowed");
    }
    // The size is judged after the file has been written, and the error does not remove it.
    EXPECT_EQ(std::filesystem::file_size(output), 65u * 4096);
}

// A.BIN and one zero fill 63 blocks, and B.BIN with 100 zeros fills the last. The directory needs
// 512 bytes of zeros at the end and finds 100, so it is refused and the file keeps its size and
// contents.
TEST_F(ImageWriter, FullImageWithoutRoomForTheDirectoryStaysAtFullSize) {
    std::vector<FileContent> files{file("A.BIN", 63 * 4096 - 1, 4), file("B.BIN", 4096 - 100, 5)};
    const std::vector<FileContent> placed =
        write_files_with_padding("M048", std::move(files), output);
    try {
        write_directory("M048", placed, output);
        FAIL() << "accepted";
    } catch (const InputError& error) {
        EXPECT_EQ(error.message(), "cannot fit directory :/");
    }
    const std::string image = dir.read("M048GAMES.ROM");
    ASSERT_EQ(image.size(), 262144u);
    EXPECT_EQ(image.substr(0, 63 * 4096 - 1), bytes_of(placed[0]));
    EXPECT_EQ(image.substr(63 * 4096, 3996), bytes_of(placed[1]));
    EXPECT_EQ(image.substr(262144 - 100), std::string(100, '\0'));
}

// The limit case: B.BIN leaves exactly 512 zeros in the last block, just enough for the directory,
// with no block free.
TEST_F(ImageWriter, FullImagePutsTheDirectoryIntoTheLastFill) {
    std::vector<FileContent> files{file("A.BIN", 63 * 4096 - 1, 4), file("B.BIN", 4096 - 512, 5)};
    std::vector<FileContent> placed = write_files_with_padding("M048", std::move(files), output);
    EXPECT_EQ(pad_file_until_directory("M048", placed, output), 0);
    EXPECT_EQ(std::filesystem::file_size(output), 262144u - 512);

    // The step before cut the zeros off the end, so the file area is written anew to give
    // write_directory the full image.
    placed = write_files_with_padding("M048", std::move(placed), output);
    EXPECT_EQ(write_directory("M048", placed, output), 0);
    const std::string image = dir.read("M048GAMES.ROM");
    ASSERT_EQ(image.size(), 262144u);
    EXPECT_EQ(image.substr(63 * 4096, 3584), bytes_of(placed[1]));
    // Byte 0 of an entry is zero and the name starts at byte 1; the second entry follows 16 bytes
    // later.
    EXPECT_EQ(image[262144 - 512 + 1], 'A');
    EXPECT_EQ(image[262144 - 512 + 16 + 1], 'B');
    EXPECT_EQ(image.back(), '\xE5');
}

// A program of exactly one block gets a further block of zeros, hence 8192 bytes. The M049
// directory takes 1024 bytes, so (524288 - 1024 - 8192) / 4096 leaves 125 whole blocks.
TEST_F(ImageWriter, FillAndCutLeaveTheImageLessItsDirectory) {
    std::vector<FileContent> files{file("A.BIN", 4096, 6)};
    const std::vector<FileContent> placed =
        write_files_with_padding("M049", std::move(files), output);
    EXPECT_EQ(std::filesystem::file_size(output), 8192u);
    EXPECT_EQ(pad_file_until_directory("M049", placed, output), 125);
    const std::string image = dir.read("M048GAMES.ROM");
    ASSERT_EQ(image.size(), 524288u - 1024);
    EXPECT_EQ(image.substr(0, 4096), bytes_of(placed[0]));
    EXPECT_EQ(image.find_first_not_of('\0', 4096), std::string::npos);
}

#ifndef _WIN32
TEST_F(ImageWriter, ReplacesALinkNotItsTarget) {
    dir.write("keep.bin", "precious");
    // The target is relative, so it is looked up in the folder of the link, where keep.bin lies.
    std::filesystem::create_symlink("keep.bin", output);
    std::vector<FileContent> files{file("A.BIN", 10, 7)};
    const std::vector<FileContent> placed =
        write_files_with_padding("M048", std::move(files), output);
    write_directory("M048", placed, output);
    EXPECT_EQ(dir.read("keep.bin"), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(output));
    EXPECT_EQ(std::filesystem::file_size(output), 262144u);
}
#endif

TEST_F(ImageWriter, ImageBuiltInMemoryEqualsTheImageWrittenToDisk) {
    for (const testing::Job& job : testing::valid_jobs()) {
        std::vector<FileContent> files = testing::programs_of_lengths(job.lengths);
        // The files are passed without a move because the steps on disk below need them again.
        const BuiltImage built = build_image(job.modus, files);

        move_smallest_file_to_back(job.modus, files);
        const std::vector<FileContent> placed =
            write_files_with_padding(job.modus, std::move(files), output);
        // The jobs share one output path, so the image of the job before must be replaced whole,
        // whatever its size.
        EXPECT_EQ(write_directory(job.modus, placed, output), built.free_blocks) << job.label;
        const std::string on_disk = dir.read("M048GAMES.ROM");
        EXPECT_TRUE(std::string(built.bytes.begin(), built.bytes.end()) == on_disk) << job.label;
        ASSERT_EQ(built.placed.size(), placed.size()) << job.label;
        for (std::size_t k = 0; k < placed.size(); ++k) {
            EXPECT_EQ(built.placed[k].filename, placed[k].filename) << job.label;
            EXPECT_EQ(built.placed[k].starting_sector, placed[k].starting_sector) << job.label;
        }
    }
}

// Runs the size limits through build_image, which touches no output file. Contents are all zeros
// and the names are equal, as the lengths alone decide the result here.
TEST(BuildImage, RaisesTheSizeErrorsOfTheWritingSteps) {
    const auto message_of = [](std::vector<std::size_t> lengths) -> std::string {
        std::vector<FileContent> files;
        for (const std::size_t length : lengths) {
            files.push_back({"F.C", Bytes(length), unplaced_sector});
        }
        try {
            build_image("M048", std::move(files));
        } catch (const InputError& error) {
            return error.message();
        }
        return "no error";
    };
    EXPECT_EQ(message_of({64 * 4096}),
              "fitting all files results in 260.0 kb, which is more than the 256.0 kb allowed");
    // One byte decides: 3585 bytes leave 511 zeros in the last block, too few for the directory,
    // while 3584 leave the 512 it needs.
    EXPECT_EQ(message_of({63 * 4096 - 1, 4096 - 511}), "cannot fit directory :/");
    EXPECT_EQ(message_of({63 * 4096 - 1, 4096 - 512}), "no error");
}

}  // namespace
}  // namespace rompack
