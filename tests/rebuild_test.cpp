#include "inspect/rebuild.h"

#include <gtest/gtest.h>

#include <random>

#include "common/error.h"
#include "support/error_message.h"
#include "support/images.h"
#include "support/rebuilt.h"
#include "support/temp_dir.h"

namespace rompack::inspect {
namespace {

using testing::programs_of_lengths;

struct Planned {
    Bytes image;
    ImageReport report;
    Rebuild rebuild;
};

Planned plan(Bytes image, std::string_view path = "M048X.ROM") {
    Planned planned{std::move(image), {}, {}};
    planned.report = read_image(planned.image);
    planned.rebuild = plan_rebuild(planned.report, planned.image, path);
    return planned;
}

std::string names_in_list(const std::string& list_text) {
    return list_text.substr(list_text.find('\n') + 1);
}

TEST(PlanRebuild, ListsThePlacedOrderAndSwapsBackATie) {
    const testing::TempDir dir;  // where the extracted files go for rompack
    struct Case {
        const char* label;
        std::vector<std::size_t> lengths;
        std::string entries;  // the list after its first line
    };
    const Case cases[] = {
        // F1, the smallest remainder, went last: the list keeps the image's order.
        {"one swap", {300, 20000}, "F1.C\nF0.C\n"},
        // Remainders 100, 0, 0 and 5: F1 went last, F3 to its place; F2 ties
        // with F1, so F1 must come before F2 in the list for rompack to pick it.
        {"a tie", {100, 0, 0, 5}, "F0.C\nF3.C\nF1.C\nF2.C\n"},
        // All remainders 0: F0 went last, and must be first in the list again.
        {"whole blocks", {4096, 8192, 12288}, "F0.C\nF1.C\nF2.C\n"},
        {"one program", {1}, "F0.C\n"},
    };
    for (const Case& c : cases) {
        const BuiltImage built =
            build_image("M048", programs_of_lengths(c.lengths)).value_or_throw<InputError>();
        const Planned planned = plan(built.bytes());
        EXPECT_EQ(testing::text_of(planned.rebuild.failure), "") << c.label;
        EXPECT_EQ(names_in_list(planned.rebuild.list_text), c.entries) << c.label;
        EXPECT_EQ(testing::check_rebuild(planned.report, planned.image, planned.rebuild,
                                         built.free_blocks, dir.path().string()),
                  "")
            << c.label;
    }
}

TEST(PlanRebuild, ChoosesLengthsThatGiveTheSameFillAndPlacement) {
    const testing::TempDir dir;  // where the extracted files go for rompack
    // Programs that end in zeros: their true lengths hide in the sectors.
    struct Case {
        const char* label;
        std::vector<std::size_t> lengths;
        std::size_t zeros;  // the last bytes of every program that are zero
        std::vector<std::uint64_t> extracted;
        std::int64_t free;
    };
    const Case cases[] = {
        // A whole block of zeros placed last keeps a whole block of fill.
        {"4096 zeros", {4096}, 4096, {4096}, 61},
        // The first is recorded as a whole block, but the next program starts
        // right after it: it ended inside the block, at its last byte that is
        // not zero. The second, placed last, ends at its last such byte too.
        {"a block less 30, then 300", {4066, 300}, 40, {4026, 260}, 61},
        // Ending in 40 zeros: the length is found from the last byte that is not.
        {"3000 ending in zeros", {3000}, 40, {2960}, 62},
        // Seven of 9 blocks less 127 bytes fill all but the directory's
        // block; the last one padded to 9 whole blocks would fill it too, and
        // the image and its free blocks would be the same: it comes back as
        // long as it went in, not padded.
        {"a full image either way", std::vector<std::size_t>(7, 36737), 166,
         std::vector<std::uint64_t>(7, 36737), 0},
        // Six of them and a last of 9 whole blocks, whose data ends at 36799:
        // the last cut there, with the six grown to tie with it, gives the
        // image back too, but with zeros that no program had; the last as a
        // whole block gives it back with none.
        {"a full image, the last a whole block",
         {36737, 36737, 36737, 36737, 36737, 36737, 36864},
         65,
         {36737, 36737, 36737, 36737, 36737, 36737, 36864},
         0},
    };
    for (const Case& c : cases) {
        std::vector<FileContent> files = programs_of_lengths(c.lengths);
        for (FileContent& file : files) {
            std::fill(file.content.end() - static_cast<std::ptrdiff_t>(c.zeros), file.content.end(),
                      0);
        }
        const BuiltImage built = build_image("M048", std::move(files)).value_or_throw<InputError>();
        const Planned planned = plan(built.bytes());
        EXPECT_EQ(testing::text_of(planned.rebuild.failure), "") << c.label;
        EXPECT_EQ(planned.rebuild.lengths, c.extracted) << c.label;
        EXPECT_EQ(planned.report.blocks_free, c.free) << c.label;
        EXPECT_EQ(testing::check_rebuild(planned.report, planned.image, planned.rebuild, c.free,
                                         dir.path().string()),
                  "")
            << c.label;
    }
}

TEST(PlanRebuild, GivesBackTiesAndTwinsAsTheyWentIn) {
    const testing::TempDir dir;  // where the extracted files go for rompack
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> programs;  // in the list's order
        std::vector<std::uint64_t> lengths;                         // in the image's order
        std::string entries;                                        // the list after its first line
    };
    const Case cases[] = {
        // rompack moved A.COM, the first of the tie, last: the list puts it
        // back first, and neither program gains a byte.
        {"a tie", {{"A.COM", "x\n"}, {"B.COM", "x\n"}}, {2, 2}, "A.COM\nB.COM\n"},
        // B.COM went last; A.COM ties with it once its zero is dropped, and
        // gives way to it in the list.
        {"a tie ending in zeros",
         {{"A.COM", std::string("ab\0", 3)}, {"B.COM", "ab"}, {"C.COM", std::string("xyz\0\0", 5)}},
         {2, 3, 2},
         "B.COM\nC.COM\nA.COM\n"},
        // The second and later of a name in a folder of their own.
        {"twins",
         {{"HELLO.COM", "first"}, {"HELLO.COM", "second!"}},
         {7, 5},
         "HELLO.COM\n2/HELLO.COM\n"},
        {"alike but for letter case",
         {{"HELLO.COM", "first"}, {"hello.com", "second!"}},
         {7, 5},
         "hello.com\n2/HELLO.COM\n"},
        {"a twin's folder named as a program",
         {{"A.COM", "first"}, {"A.COM", "second"}, {"2", "x"}},
         {5, 6, 1},
         "A.COM\n2_/A.COM\n2\n"},
    };
    for (const Case& c : cases) {
        std::vector<FileContent> files;
        for (const auto& [name, bytes] : c.programs) {
            files.push_back({name, Bytes(bytes.begin(), bytes.end()), unplaced_sector});
        }
        const BuiltImage built = build_image("M048", std::move(files)).value_or_throw<InputError>();
        const Planned planned = plan(built.bytes());
        ASSERT_EQ(testing::text_of(planned.rebuild.failure), "") << c.label;
        EXPECT_EQ(planned.rebuild.lengths, c.lengths) << c.label;
        EXPECT_EQ(names_in_list(planned.rebuild.list_text), c.entries) << c.label;
        EXPECT_EQ(testing::check_rebuild(planned.report, planned.image, planned.rebuild,
                                         built.free_blocks, (dir.path() / c.label).string()),
                  "")
            << c.label;
    }
}

TEST(PlanRebuild, NamesTheImageByItsFileNameWithItsMode) {
    struct Case {
        const char* modus;
        const char* path;
        const char* first_line;
        const char* list_name;
    };
    const Case cases[] = {
        {"M048", "roms/M048GAMES.ROM", "M048GAMES.ROM", "M048GAMES.list"},
        {"M048", "old.bin", "M048old.bin", "old.bin.list"},
        {"M048", "m048x.rom", "M048m048x.rom", "m048x.list"},
        {"M049", "M048X.ROM", "M049M048X.ROM", "M048X.list"},
        {"M049", "M049-TEST", "M049-TEST", "M049-TEST.list"},
    };
    for (const Case& c : cases) {
        const Planned planned = plan(
            build_image(c.modus, programs_of_lengths({10})).value_or_throw<InputError>().bytes(),
            c.path);
        EXPECT_EQ(planned.rebuild.list_text, std::string(c.first_line) + "\nF0.C\n") << c.path;
        EXPECT_EQ(planned.rebuild.list_name, c.list_name) << c.path;
    }
}

TEST(PlanRebuild, RefusesWhatRompackCannotHaveWritten) {
    const auto in_given_order = [](std::vector<std::size_t> lengths) {
        // The writing steps without the placement, which rompack never skips.
        ImagePieces pieces;
        const std::vector<FileContent> placed =
            write_files_with_padding("M048", programs_of_lengths(lengths), pieces)
                .value_or_throw<InputError>();
        write_directory("M048", placed, pieces).value_or_throw<InputError>();
        return pieces.flatten();
    };
    const auto named = [](std::vector<std::pair<std::string, std::string>> names) {
        Bytes image =
            build_image("M048", programs_of_lengths(std::vector<std::size_t>(names.size(), 100)))
                .value_or_throw<InputError>()
                .bytes();
        for (std::size_t k = 0; k < names.size(); ++k) {
            testing::rename_entry(image, k, names[k].first, names[k].second);
        }
        return image;
    };
    Bytes damaged =
        build_image("M048", programs_of_lengths({300})).value_or_throw<InputError>().bytes();
    damaged[1000] = 1;
    Bytes empty(262144, 0);
    std::fill(empty.end() - 512, empty.end(), 0xE5);
    struct Case {
        const char* label;
        Bytes image;
        std::string failure;
    };
    const Case cases[] = {
        {"damaged", damaged,
         "cannot be rebuilt: rompack cannot have written an image with these problems"},
        {"no program", empty, "cannot be rebuilt: it holds no program, and a list needs one"},
        {"not the smallest remainder last", in_given_order({4096, 100}),
         "cannot be rebuilt: entry 2 (F1.C) is placed last, but entry 1 (F0.C) has a smaller "
         "length mod 4096, which rompack would have placed last"},
        {"no image", Bytes(262144, 0xFF), "cannot be rebuilt: it is no image"},
        {"no stem", named({{"", "COM"}}),
         "cannot be rebuilt: rompack would write another image, differing at offset 0x3FE01"},
        {"a path for a name", named({{"A/B", ""}}),
         "cannot be rebuilt: the name of entry 1 (A/B) cannot stand in a list file"},
        // Bytes that would act on a terminal, or split the message, are shown escaped.
        {"an escape sequence in a name", named({{"\x1b[2J", "COM"}}),
         "cannot be rebuilt: the name of entry 1 (\\x1b[2J.COM) cannot stand in a list file"},
        {"a line break in a name", named({{"A", "X"}, {"B\nC", "COM"}}),
         "cannot be rebuilt: the name of entry 2 (B\\x0aC.COM) cannot stand in a list file"},
    };
    for (const Case& c : cases) {
        const Planned planned = plan(c.image);
        EXPECT_EQ(testing::text_of(planned.rebuild.failure), c.failure) << c.label;
        EXPECT_EQ(planned.rebuild.list_text, "") << c.label;
        for (std::size_t k = 0; k < planned.report.programs.size(); ++k) {
            EXPECT_EQ(planned.rebuild.lengths[k], planned.report.programs[k].recorded_length)
                << c.label;
        }
    }
}

TEST(PlanRebuild, KeepsTheDotOfAStemWithoutAnExtension) {
    // The list lines "A.B." and "V.7MYF." store the stems "A.B" and "V.7MYF"
    // with no extension: the names read back keep their last dot, so that
    // rompack, given them again, stores the same.
    const testing::TempDir dir;
    std::vector<FileContent> programs = programs_of_lengths({300, 5000, 9000});
    programs[0].filename = "A.B.";
    programs[1].filename = "V.7MYF.";
    programs[2].filename = "PROG.";
    const BuiltImage built = build_image("M048", std::move(programs)).value_or_throw<InputError>();
    const Planned planned = plan(built.bytes());
    std::vector<std::string> names;
    for (const ProgramEntry& program : planned.report.programs) {
        names.push_back(program.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"PROG", "V.7MYF.", "A.B."}));
    ASSERT_EQ(testing::text_of(planned.rebuild.failure), "");
    EXPECT_EQ(
        testing::check_rebuild(planned.report, planned.image, planned.rebuild,
                               testing::free_blocks_as_read(built, "M048"), dir.path().string()),
        "");
}

TEST(PlanRebuild, RebuildsEveryImageThatRompackWrites) {
    const testing::TempDir dir;  // where the extracted files go for rompack
    // Random jobs near every 128- and 4096-byte boundary, empty and whole-block
    // programs, full images, both modes, programs ending in zeros, ties and
    // twins: each comes back no longer than it went in.
    std::mt19937_64 random(20261221);
    int rebuilt = 0;
    int twins = 0;
    for (int round = 0; round < 300; ++round) {
        testing::RandomJob job = testing::random_job(random);
        BuiltImage built;
        try {
            built = build_image(job.modus, std::move(job.programs)).value_or_throw<InputError>();
        } catch (const InputError&) {
            continue;  // too large for the mode
        }
        const Planned planned = plan(built.bytes());
        const std::string label = "round " + std::to_string(round);
        ASSERT_EQ(planned.report.problems, std::vector<std::string>{}) << label;
        const std::int64_t free = testing::free_blocks_as_read(built, job.modus);
        EXPECT_EQ(planned.report.blocks_free, free) << label;
        ASSERT_EQ(testing::text_of(planned.rebuild.failure), "") << label;
        EXPECT_EQ(testing::check_rebuild(planned.report, planned.image, planned.rebuild, free,
                                         dir.path().string()),
                  "")
            << label;
        EXPECT_EQ(testing::longer_than_it_went_in(planned.rebuild, built, job.modus), "") << label;
        twins += planned.rebuild.list_text.find('/') != std::string::npos ? 1 : 0;
        ++rebuilt;
    }
    EXPECT_GT(rebuilt, 150) << "too few jobs fit their mode";
    EXPECT_GT(twins, 20) << "too few jobs with twins";
}

}  // namespace
}  // namespace rompack::inspect
