/*
 * Builds images in memory, reads them back with read_image and compares the report with what went
 * in. Sound images must give an empty problem list; damaged copies must give the exact line for
 * their damage. The offsets follow one layout: sectors of 128 bytes, blocks of 32 sectors, and a
 * directory of 16-byte entries in the last 512 bytes of an M048 image. In an entry, byte 12 counts
 * runs of 128 sectors, bytes 13 and 14 hold the start sector, low byte first, and byte 15 holds
 * the sectors left over.
 */
#include "inspect/image_check.h"

#include <gtest/gtest.h>

#include "common/error.h"

#include <functional>

#include "support/images.h"

namespace rompack::inspect {
namespace {

using testing::programs_of_lengths;

// Ends every problem with a newline, so an empty result means no problems and a search for a
// message plus newline cannot match just the beginning of a longer one.
std::string problems_of(const ImageReport& report) {
    std::string text;
    for (const std::string& problem : report.problems) {
        text += problem + "\n";
    }
    return text;
}

// The report must agree with the placement that build_image returns, not with the order of the
// input, because placement may reorder the programs.
TEST(ReadImage, ImagesTheWriterMakesListAndCheckClean) {
    for (const testing::Job& job : testing::valid_jobs()) {
        const BuiltImage built =
            build_image(job.modus, programs_of_lengths(job.lengths)).value_or_throw<InputError>();
        const ImageReport report = read_image(built.bytes());
        EXPECT_EQ(problems_of(report), "") << job.label;
        EXPECT_EQ(report.modus, job.modus) << job.label;
        EXPECT_EQ(report.blocks_free, built.free_blocks) << job.label;
        ASSERT_EQ(report.programs.size(), built.placed.size()) << job.label;
        for (std::size_t k = 0; k < built.placed.size(); ++k) {
            const ProgramEntry& program = report.programs[k];
            const FileContent& file = built.placed[k];
            // Entries are numbered from 1, as in the problem texts.
            EXPECT_EQ(program.index, static_cast<int>(k + 1)) << job.label;
            EXPECT_EQ(program.name, file.filename) << job.label;
            EXPECT_EQ(program.start_sector, file.starting_sector) << job.label;
            // The directory counts whole sectors, so the length comes back rounded up: 300 bytes
            // give (300 + 127) / 128 = 3 sectors, or 384.
            EXPECT_EQ(program.recorded_length, (file.content.size() + 127) / 128 * 128)
                << job.label << " " << file.filename;
            EXPECT_EQ(program.flags, (std::array<bool, 3>{true, true, true})) << job.label;
        }
    }
}

// Spaces and dots inside a name survive the round trip, but "PROG." comes back as "PROG": an empty
// extension leaves no trace in the entry.
TEST(ReadImage, DecodesNamesWithoutFillingOrFlags) {
    std::vector<FileContent> files{{"PROG.", Bytes(10), unplaced_sector},
                                   {"A.B.C", Bytes(10), unplaced_sector},
                                   {"README", Bytes(10), unplaced_sector},
                                   {"x y.c d", Bytes(10), unplaced_sector}};
    const ImageReport report =
        read_image(build_image("M048", std::move(files)).value_or_throw<InputError>().bytes());
    ASSERT_EQ(report.programs.size(), 4u);
    // Placement swapped the first (smallest remainder, first of equals) with the last.
    EXPECT_EQ(report.programs[0].name, "x y.c d");
    EXPECT_EQ(report.programs[1].name, "A.B.C");
    EXPECT_EQ(report.programs[2].name, "README");
    EXPECT_EQ(report.programs[3].name, "PROG");
}

TEST(ReadImage, TellsTheTwoPossibleGapsAfterALengthOnABlockBoundary) {
    // 4000 and 4096 bytes are both recorded as 4096; the next program starts
    // one block later after the first and two blocks later after the second.
    // A zero last byte leaves both open, so both images check clean. The
    // program of 8192 bytes goes last, leaving the one under test in the middle.
    for (const std::size_t length : {4000u, 4096u}) {
        std::vector<FileContent> files = programs_of_lengths({8192, length, 100});
        // The last byte decides the case: were it non-zero, the data would show that the program
        // fills its block.
        files[1].content.back() = 0;
        const BuiltImage built = build_image("M048", std::move(files)).value_or_throw<InputError>();
        // Makes sure that placement left the program under test in the middle, where a following
        // entry shows the gap.
        ASSERT_EQ(built.placed[1].content.size(), length);
        const ImageReport report = read_image(built.bytes());
        EXPECT_EQ(problems_of(report), "") << length;
        EXPECT_EQ(report.blocks_free, built.free_blocks) << length;
    }
    // With a non-zero last byte only the longer length fits the data.
    Bytes image = build_image("M048", programs_of_lengths({8192, 4096, 100}))
                      .value_or_throw<InputError>()
                      .bytes();
    // Entry 3 lies 32 bytes into the directory. The first program takes one block and the second
    // starts at sector 32, so its 4096 bytes end at sector 64. A length that fills its last block
    // is followed by a whole block of zeros, which puts the third program at sector 96.
    const std::size_t third = 262144 - 512 + 32;
    image[third + 13] = 64;  // one block after the second program, not two
    EXPECT_NE(
        problems_of(read_image(image))
            .find("entry 3: starts at sector 64, where the entries before it leave sector 96\n"),
        std::string::npos);
}

// Each row damages a fresh copy of one good image. The values are picked against its layout: entry
// 1 covers sectors 0 to 156, entry 2 starts at sector 160, and the directory starts at sector
// 2044. Byte 12 set to 2 makes entry 1 run for 2 * 128 + 29 = 285 sectors, past 160; set to 15 it
// makes entry 2 end at 160 + 1920 + 3 = 2083, past 2044.
TEST(ReadImage, FindsEachKindOfDamage) {
    const Bytes good = testing::worked_example().bytes();
    const std::size_t directory = 262144 - 512;
    const std::size_t first = directory;        // BIG.BAS, sector 0, 20000 bytes recorded as 20096
    const std::size_t second = directory + 16;  // HELLO.COM, sector 160, 384 recorded
    // The change is made in place and may alter the size; problem is the expected line without its
    // newline.
    struct Damage {
        const char* label;
        std::function<void(Bytes&)> apply;
        const char* problem;
    };
    const Damage damages[] = {
        {"byte 0 not zero", [&](Bytes& b) { b[first] = 0x01; },
         "entry 1: byte 0 is 0x01, not 0x00"},
        {"unused entry not all 0xE5", [&](Bytes& b) { b[directory + 2 * 16 + 5] = 0; },
         "entry 3: an unused entry that is not 16 bytes of 0xE5"},
        {"used entry after an unused one",
         [&](Bytes& b) { std::copy_n(b.begin() + second, 16, b.begin() + directory + 3 * 16); },
         "entry 4: a used entry after an unused one"},
        {"bit 7 set outside the flags", [&](Bytes& b) { b[first + 3] |= 0x80; },
         "entry 1: byte 3 is 0xC7, outside ASCII"},
        {"flag bit clear", [&](Bytes& b) { b[second + 9] &= 0x7F; },
         "entry 2: bit 7 of byte 9 is clear; it must be set"},
        {"num_remainder above 128", [&](Bytes& b) { b[second + 15] = 129; },
         "entry 2: num_remainder is 129, above 128"},
        {"start not on a block", [&](Bytes& b) { b[second + 13] = 161; },
         "entry 2: start sector 161 is not a multiple of 32"},
        {"start inside another program", [&](Bytes& b) { b[second + 13] = 64; },
         "entry 2: start sector 64 lies inside entry 1"},
        {"start in the directory", [&](Bytes& b) { b[second + 13] = 0xFC, b[second + 14] = 0x07; },
         "entry 2: start sector 2044 lies in the directory region"},
        {"data into the next program", [&](Bytes& b) { b[first + 12] = 2; },
         "entry 1: its data reaches into entry 2"},
        {"data into the directory", [&](Bytes& b) { b[second + 12] = 15; },
         "entry 2: its data reaches into the directory region"},
        {"a gap too wide", [&](Bytes& b) { b[second + 13] = 192; },
         "entry 2: starts at sector 192, where the entries before it leave sector 160"},
        {"out of order",
         [&](Bytes& b) {
             // Swaps the two entries but not the data, so the entry for sector 160 comes first,
             // where sector 0 is due.
             std::swap_ranges(b.begin() + first, b.begin() + first + 16, b.begin() + second);
         },
         "entry 1: starts at sector 160, where the entries before it leave sector 0"},
        {"non-zero past a recorded length", [&](Bytes& b) { b[20096] = 1; },
         "1 byte after entry 1 that must be zero is not, the first at offset 0x04E80"},
        {"non-zero before the directory", [&](Bytes& b) { b[100000] = 7, b[directory - 1] = 1; },
         "2 bytes after entry 2 that must be zero are not, the first at offset 0x186A0"},
        {"non-zero bytes side by side",
         [&](Bytes& b) { b[100003] = 1, b[100004] = 0x80, b[100015] = 0xFF, b[100023] = 2; },
         "4 bytes after entry 2 that must be zero are not, the first at offset 0x186A3"},
        {"wrong size", [&](Bytes& b) { b.pop_back(); },
         "size is 262143 bytes, not 262144 (M048) or 524288 (M049)"},
        {"empty", [&](Bytes& b) { b.clear(); },
         "size is 0 bytes, not 262144 (M048) or 524288 (M049)"},
    };
    for (const Damage& damage : damages) {
        Bytes image = good;
        damage.apply(image);
        // Looks for the expected line among all that were found, since one changed byte may break
        // several rules.
        const std::string problems = problems_of(read_image(image));
        EXPECT_NE(problems.find(std::string(damage.problem) + "\n"), std::string::npos)
            << damage.label << ", found:\n"
            << problems;
    }
}

TEST(ReadImage, LeavesTheBytesBetweenTrueAndRecordedLengthAlone) {
    // BIG.BAS ends at 20000 but is recorded as 20096: what lies in between is
    // the program's as far as the directory can tell.
    Bytes image = testing::worked_example().bytes();
    // The first and the last of the 96 bytes in between; one byte further, at 20096, the same
    // value is a problem.
    image[20000] = 0xFF;
    image[20095] = 0xFF;
    EXPECT_EQ(problems_of(read_image(image)), "");
}

// The size is checked before anything else: with no mode there is no place to look for a
// directory, so the wrong size is the one problem and no program is listed.
TEST(ReadImage, ListsAWrongSizeWithoutAMode) {
    const Bytes image(1000, 0xE5);
    const ImageReport report = read_image(image);
    EXPECT_EQ(report.modus, "");
    EXPECT_EQ(report.size, 1000u);
    EXPECT_TRUE(report.programs.empty());
    EXPECT_EQ(report.problems.size(), 1u);
}

}  // namespace
}  // namespace rompack::inspect
