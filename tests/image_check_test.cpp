/*
 * Checks what read_image reports about a run of bytes: what kind of thing it is, which programs
 * its directory lists and which rules of the format it breaks. Images come from build_image or
 * from a worked example; some are read as they are, others after single bytes were changed or
 * other bytes were put around them. The problems are compared as text, one to a line, where an
 * empty text means none were found. The last test also takes the image out of a larger read-back
 * with image_part and reads it again, so that both reports can be held against each other.
 */
#include "inspect/image_check.h"

#include <gtest/gtest.h>

#include "common/error.h"

#include <functional>
#include <random>

#include "support/images.h"

namespace rompack::inspect {
namespace {

using testing::programs_of_lengths;

// Keeps the report's order and ends each problem with a newline, so a test can search for a whole
// line instead of the beginning of a longer one.
std::string problems_of(const ImageReport& report) {
    std::string text;
    for (const std::string& problem : report.problems) {
        text += problem + "\n";
    }
    return text;
}

TEST(ReadImage, ImagesTheWriterMakesListAndCheckClean) {
    for (const testing::Job& job : testing::valid_jobs()) {
        const BuiltImage built =
            build_image(job.modus, programs_of_lengths(job.lengths)).value_or_throw<InputError>();
        const ImageReport report = read_image(built.bytes());
        EXPECT_EQ(problems_of(report), "") << job.label;
        EXPECT_EQ(report.modus, job.modus) << job.label;
        EXPECT_EQ(report.blocks_free, built.free_blocks) << job.label;
        // ASSERT, because the loop uses the positions of one list in the other.
        ASSERT_EQ(report.programs.size(), built.placed.size()) << job.label;
        for (std::size_t k = 0; k < built.placed.size(); ++k) {
            const ProgramEntry& program = report.programs[k];
            const FileContent& file = built.placed[k];
            // Entries are counted from 1, in the order in which the programs lie in the image
            // rather than the order they were given in.
            EXPECT_EQ(program.index, static_cast<int>(k + 1)) << job.label;
            EXPECT_EQ(program.name, file.filename) << job.label;
            EXPECT_EQ(program.start_sector, file.starting_sector) << job.label;
            // The directory knows lengths in steps of 128 bytes only, rounded up: 20000 bytes are
            // recorded as 157 * 128 = 20096.
            EXPECT_EQ(program.recorded_length, (file.content.size() + 127) / 128 * 128)
                << job.label << " " << file.filename;
            EXPECT_EQ(program.flags, (std::array<bool, 3>{true, true, true})) << job.label;
        }
    }
}

TEST(ReadImage, DecodesNamesWithoutFillingOrFlags) {
    // The names try the splitting at the dot: one with nothing after it, one with two dots, one
    // with none and one with spaces inside. All have the same length, so only their order decides
    // the placement. "PROG." comes back without its dot, while the inner spaces and small letters
    // of "x y.c d" stay.
    std::vector<FileContent> files{{"PROG.", Bytes(10), unplaced_sector},
                                   {"A.B.C", Bytes(10), unplaced_sector},
                                   {"README", Bytes(10), unplaced_sector},
                                   {"x y.c d", Bytes(10), unplaced_sector}};
    const ImageReport report =
        read_image(build_image("M048", std::move(files)).value_or_throw<InputError>().bytes());
    // ASSERT, since the four lines below index the list.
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
        // The writer still sees the full length, so the gap it leaves does not change; only the
        // reader loses its hint about which length is true.
        files[1].content.back() = 0;
        const BuiltImage built = build_image("M048", std::move(files)).value_or_throw<InputError>();
        // Makes sure that placement kept the program under test in the middle. At the end it would
        // have no next program, and so no gap to judge.
        ASSERT_EQ(built.placed[1].content.size(), length);
        const ImageReport report = read_image(built.bytes());
        EXPECT_EQ(problems_of(report), "") << length;
        EXPECT_EQ(report.blocks_free, built.free_blocks) << length;
    }
    // With a non-zero last byte only the longer length fits the data.
    Bytes image = build_image("M048", programs_of_lengths({8192, 4096, 100}))
                      .value_or_throw<InputError>()
                      .bytes();
    // The directory is the last 512 bytes of the image and an entry has 16, so the third entry
    // begins 32 bytes in.
    const std::size_t third = 262144 - 512 + 32;
    // Byte 13 is the low byte of the start sector, and a block is 32 sectors of 128 bytes. The 100
    // bytes lie at sector 0 and the 4096 bytes at sector 32, where they take two blocks, so the
    // third program belongs at 32 + 64 = 96.
    image[third + 13] = 64;  // one block after the second program, not two
    EXPECT_NE(
        problems_of(read_image(image))
            .find("entry 3: starts at sector 64, where the entries before it leave sector 96\n"),
        std::string::npos);
}

TEST(ReadImage, FindsEachKindOfDamage) {
    const Bytes good = testing::worked_example().bytes();
    const std::size_t directory = 262144 - 512;
    const std::size_t first = directory;        // BIG.BAS, sector 0, 20000 bytes recorded as 20096
    const std::size_t second = directory + 16;  // HELLO.COM, sector 160, 384 recorded
    // A damage changes the image in place and may change its size too.
    struct Damage {
        const char* label;
        std::function<void(Bytes&)> apply;
        const char* problem;
    };
    // Bytes 13 and 14 hold the start sector, low byte first: 0xFC and 0x07 make 2044, and 2044 *
    // 128 = 261632 is where the directory begins. Sector 192 is one block too far, and no second
    // gap is open here, because 20096 is not on a block boundary. Raising byte 12 lengthens a
    // program until it runs into what follows. The four bytes side by side are spread over three
    // groups of eight, so a count of groups instead of bytes would be wrong.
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
             // Swaps the two whole entries and leaves the data alone. Entry 1 then starts at
             // sector 160 although no program comes before it.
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
        // A fresh copy each time, so that the damages do not add up.
        Bytes image = good;
        damage.apply(image);
        const std::string problems = problems_of(read_image(image));
        // Looks for the expected line among all problems, because one changed byte can break
        // several rules: sector 2044 is not a multiple of 32 either. The added newline rules out a
        // match with just the beginning of a line.
        EXPECT_NE(problems.find(std::string(damage.problem) + "\n"), std::string::npos)
            << damage.label << ", found:\n"
            << problems;
    }
}

TEST(ReadImage, LeavesTheBytesBetweenTrueAndRecordedLengthAlone) {
    // BIG.BAS ends at 20000 but is recorded as 20096: what lies in between is
    // the program's as far as the directory can tell.
    Bytes image = testing::worked_example().bytes();
    // The first and the last byte of the stretch from 20000 up to 20096. The byte after it, 20096,
    // must be zero and is one of the damages above.
    image[20000] = 0xFF;
    image[20095] = 0xFF;
    EXPECT_EQ(problems_of(read_image(image)), "");
}

TEST(ReadImage, SaysWhatAFileIsBeforeAnythingElse) {
    const Bytes image = testing::worked_example().bytes();
    const Bytes m049 =
        build_image("M049", programs_of_lengths({5000})).value_or_throw<InputError>().bytes();
    // Lays the parts end to end, as a chip larger than the image gives them when it is read.
    const auto joined = [](std::vector<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
    // A fixed seed gives the same noise on each run. The noise cases need that, since other random
    // bytes might by chance hold an entry that keeps to the format. The calls share one generator,
    // so adding or moving a case changes the noise of the cases after it.
    std::mt19937 random(31);
    const auto noise = [&](std::size_t size) {
        Bytes bytes(size);
        for (std::uint8_t& b : bytes) {
            b = static_cast<std::uint8_t>(random());
        }
        return bytes;
    };
    Bytes damaged = image;
    // HELLO.COM starts at sector 160, which is byte 20480, and its 384 recorded bytes end at
    // 20864. Byte 30000, or 0x07530, lies after it and must be zero.
    damaged[30000] = 1;
    Bytes departs = joined({image, Bytes(262144, 0xFF)});
    // 16 bytes past the end of the image, in the part that is otherwise erased.
    departs[0x40010] = 0;
    // A chip that failed to program: a byte wrong in the image, one in the
    // erased rest.
    Bytes failed = joined({damaged, Bytes(262144, 0xFF)});
    // 300000 is 0x493E0, the offset that the report has to name for the rest.
    failed[300000] = 'X';
    using Rest = ReadBack::Rest;
    struct Case {
        const char* label;
        Bytes bytes;
        FileKind kind;
        const char* modus;
        // Empty for a bare image and for bytes that hold no image; set when the image lies in a
        // longer read-back.
        std::optional<Rest> rest;
        std::string problems;      // each line, or the first problem and how many
        std::uint64_t offset = 0;  // where a read-back's image starts
    };
    // Two copies of an M048 image have exactly the size of an M049 image, so size alone cannot
    // decide the modus. The rest counts as erased, as a repeat of the image, or as other, and for
    // other the report names where it departs: 0x40000 is the first byte after an M048 image. In
    // the last cases the image does not start at 0, and the erased bytes before it count as rest
    // like those after it.
    const Case cases[] = {
        {"erased",
         Bytes(262144, 0xFF),
         FileKind::erased,
         "",
         {},
         "no image: erased (every byte is 0xFF)\n"},
        {"a larger chip erased",
         Bytes(1u << 20, 0xFF),
         FileKind::erased,
         "",
         {},
         "no image: erased (every byte is 0xFF)\n"},
        {"all zero",
         Bytes(524288, 0),
         FileKind::all_zero,
         "",
         {},
         "no image: all zero (every byte is 0x00)\n"},
        {"noise of an image's size",
         noise(262144),
         FileKind::no_image,
         "",
         {},
         "no image: not one of the 32 entries of its directory keeps to the format\n"},
        {"noise of the other size",
         noise(524288),
         FileKind::no_image,
         "",
         {},
         "no image: not one of the 64 entries of its directory keeps to the format\n"},
        // A size that a read-back may have: the directory that decided.
        {"noise of a byte more than an image",
         noise(262145),
         FileKind::no_image,
         "",
         {},
         "no image: not one of the 32 entries of the directory of its first 262144 bytes keeps "
         "to the format\n"},
        {"noise of 1 MiB",
         noise(1u << 20),
         FileKind::no_image,
         "",
         {},
         "no image: not one entry of the directories of its first 262144 or 524288 bytes keeps "
         "to the format\n"},
        {"another size",
         Bytes(1000, 0xE5),
         FileKind::no_image,
         "",
         {},
         "no image: size is 1000 bytes, not 262144 (M048) or 524288 (M049)\n"},
        {"nothing",
         Bytes(),
         FileKind::no_image,
         "",
         {},
         "no image: size is 0 bytes, not 262144 (M048) or 524288 (M049)\n"},
        {"an image", image, FileKind::image, "M048", {}, ""},
        {"a damaged image",
         damaged,
         FileKind::image,
         "M048",
         {},
         "1 byte after entry 2 that must be zero is not, the first at offset 0x07530\n"},
        {"read back from a larger chip", joined({image, Bytes(262144, 0xFF)}), FileKind::image,
         "M048", Rest::erased, ""},
        {"read back from a 1 MiB chip", joined({image, Bytes(786432, 0xFF)}), FileKind::image,
         "M048", Rest::erased, ""},
        {"an M049 image read back from a 1 MiB chip", joined({m049, Bytes(524288, 0xFF)}),
         FileKind::image, "M049", Rest::erased, ""},
        {"read twice", joined({image, image}), FileKind::image, "M048", Rest::mirror, ""},
        {"read four times", joined({image, image, image, image}), FileKind::image, "M048",
         Rest::mirror, ""},
        {"read back damaged", joined({damaged, Bytes(262144, 0xFF)}), FileKind::image, "M048",
         Rest::erased,
         "1 byte after entry 2 that must be zero is not, the first at offset 0x07530\n"},
        {"read back with a byte beyond it", departs, FileKind::image, "M048", Rest::other,
         "the rest is neither erased nor a repeat of the image from offset 0x40010\n"},
        {"a byte appended", joined({image, Bytes(1, 0)}), FileKind::image, "M048", Rest::other,
         "the rest is neither erased nor a repeat of the image from offset 0x40000\n"},
        // An image with problems stays that image, whatever follows it,
        // which is a problem of it too.
        {"damaged with noise after it", joined({damaged, noise(262144)}), FileKind::image, "M048",
         Rest::other,
         "1 byte after entry 2 that must be zero is not, the first at offset 0x07530\n"
         "the rest is neither erased nor a repeat of the image from offset 0x40000\n"},
        {"a chip that failed to program", failed, FileKind::image, "M048", Rest::other,
         "1 byte after entry 2 that must be zero is not, the first at offset 0x07530\n"
         "the rest is neither erased nor a repeat of the image from offset 0x493E0\n"},
        // Burnt at an offset of a larger chip, the bytes before it erased.
        {"burnt into the upper half of a 512 KiB chip", joined({Bytes(262144, 0xFF), image}),
         FileKind::image, "M048", Rest::erased, "", 0x40000},
        {"burnt at 0x80000 of a 1 MiB chip",
         joined({Bytes(524288, 0xFF), image, Bytes(262144, 0xFF)}), FileKind::image, "M048",
         Rest::erased, "", 0x80000},
        {"an M049 image in the upper half of a 1 MiB chip", joined({Bytes(524288, 0xFF), m049}),
         FileKind::image, "M049", Rest::erased, "", 0x80000},
    };
    for (const Case& c : cases) {
        const ImageReport report = read_image(c.bytes);
        EXPECT_EQ(report.kind, c.kind) << c.label;
        EXPECT_EQ(report.modus, c.modus) << c.label;
        // The size is that of all the bytes given, even when the image is only a part of them.
        EXPECT_EQ(report.size, c.bytes.size()) << c.label;
        EXPECT_EQ(problems_of(report), c.problems) << c.label;
        // ASSERT, because read_back is dereferenced below whenever the case expects a rest.
        ASSERT_EQ(report.read_back.has_value(), c.rest.has_value()) << c.label;
        // A modus is named exactly when an image was found, so callers can go by either.
        EXPECT_EQ(report.kind == FileKind::image, !report.modus.empty()) << c.label;
        // Without an image no entry may be listed or counted, even when some bytes were tried as a
        // directory.
        if (report.kind != FileKind::image) {
            EXPECT_TRUE(report.programs.empty()) << c.label;
            EXPECT_EQ(report.entries_total, 0) << c.label;
        }
        if (c.rest) {
            EXPECT_EQ(report.read_back->rest, *c.rest) << c.label;
            EXPECT_EQ(report.read_back->offset, c.offset) << c.label;
            // A view into c.bytes, which lives as long as the table of cases does.
            const std::span<const std::uint8_t> part = image_part(report, c.bytes);
            EXPECT_EQ(part.size(), report.read_back->image_size) << c.label;
            // The image it holds, read by itself, is the same image.
            const ImageReport alone = read_image(part);
            // The checksum in read_back covers the image's own bytes, so it has to equal the one
            // for that part read alone.
            EXPECT_EQ(alone.crc32, report.read_back->image_crc32) << c.label;
            EXPECT_EQ(alone.programs.size(), report.programs.size()) << c.label;
            EXPECT_EQ(alone.blocks_free, report.blocks_free) << c.label;
            // Soundness goes by the image and not by the rest: the read-back with a byte beyond it
            // has a problem in its report, yet its image is sound. The chip that failed to program
            // has a wrong byte in the image too, so it is not.
            EXPECT_EQ(holds_sound_image(report), alone.problems.empty()) << c.label;
        }
    }
}

}  // namespace
}  // namespace rompack::inspect
