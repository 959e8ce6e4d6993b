/*
 * Extracts ROM images held in memory into temporary folders and checks both what is reported and
 * what lies on the disk afterwards. An inspection that is given a folder plans the files, and the
 * writing step then carries out that plan under a safeguard knowing the run's inputs and the files
 * already written. The problem texts are compared word for word and in order, and the folder
 * snapshots show that nothing else was touched. Programs are numbered from 1 in the reports, while
 * the helper that renames an entry counts from 0.
 */
#include "inspect/extract.h"

#include "inspect/inspection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/error_message.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace rompack::inspect {
namespace {

using testing::TempDir;

using testing::rename_entry;

// Extracts as romdir does: an inspection that plans the files, then the
// writing, with `safeguard`.
Extraction extract_with(const Bytes& image, const std::string& folder, bool force,
                        const std::string& image_path, Safeguard& safeguard) {
    InspectRequest request;
    request.folder = folder;
    const Inspection inspection =
        inspect_image({image, true, image.size(), true, {}}, image_path, request);
    // The plan is dereferenced without a check, so the image has to be one whose inspection yields
    // a plan.
    return write_programs(*inspection.plan, image, force, image_path, safeguard);
}

// The same with a safeguard for the image alone.
Extraction extract(const Bytes& image, const std::string& folder, bool force,
                   const std::string& image_path = "M048X.ROM") {
    // A fresh safeguard for each call: a second call in the same test doesn't take the first
    // call's files for ones written in its own run. Only the shared safeguard of extract_with
    // carries that over.
    Safeguard safeguard({image_path});
    return extract_with(image, folder, force, image_path, safeguard);
}

TEST(ExtractPrograms, WritesEachProgramWithTheRebuildsLengthAndTheList) {
    const TempDir dir;
    const Bytes image = testing::worked_example().bytes();
    const ImageReport report = read_image(image);
    const Rebuild rebuild = plan_rebuild(report, image, "M048GAMES.ROM");
    // The rebuild's lengths are the yardstick below, so the test stops here if no rebuild could be
    // planned.
    ASSERT_EQ(testing::text_of(rebuild.failure), "");
    // Neither folder exists yet, so the extraction has to make both levels.
    const std::string out = (dir.path() / "out/sub").string();
    const Extraction extraction = extract(image, out, false, "M048GAMES.ROM");
    EXPECT_TRUE(extraction.problems.empty()) << extraction.problems.front();
    EXPECT_TRUE(extraction.failures.empty());
    // An ASSERT, because the elements up to index 2 are read below: two programs, then the list.
    ASSERT_EQ(extraction.written.size(), 3u);
    for (std::size_t k = 0; k < 2; ++k) {
        const ProgramEntry& program = report.programs[k];
        const WrittenFile& file = extraction.written[k];
        EXPECT_EQ(file.entry, program.index);
        EXPECT_EQ(file.path, testing::native(out + "/" + program.name));
        EXPECT_EQ(file.length, rebuild.lengths[k]);
        // The slice takes its length from the result under test, which is sound only because that
        // length was compared with the rebuild's just before.
        const std::string expected(
            image.begin() + static_cast<std::ptrdiff_t>(program.offset),
            image.begin() + static_cast<std::ptrdiff_t>(program.offset + file.length));
        EXPECT_TRUE(dir.read("out/sub/" + program.name) == expected) << program.name;
    }
    // Entry 0 marks the list, which belongs to no program.
    EXPECT_EQ(extraction.written[2].entry, 0);
    EXPECT_EQ(dir.read("out/sub/M048GAMES.list"), "M048GAMES.ROM\nBIG.BAS\nHELLO.COM\n");
    EXPECT_EQ(dir.snapshot().size(), 5u) << "the two folders and the three files, nothing else";
}

TEST(ExtractPrograms, RefusesHostileNamesAndNeverWritesOutsideTheFolder) {
    const TempDir dir;
    Bytes image = testing::build_image_of_names(
        {"A.COM", "B.COM", "C.COM", "D.COM", "E.COM", "F.COM", "G.COM", "H.COM"});
    rename_entry(image, 0, "..", "");
    rename_entry(image, 1, "../X", "");
    rename_entry(image, 2, "A\\B", "");
    // The literal is split because a hex escape takes every hex digit that follows, and B, A and D
    // are all hex digits.
    rename_entry(image, 3,
                 "\x01"
                 "BAD",
                 "");
    rename_entry(image, 4, ".", "");
    rename_entry(image, 5, "", "");
    rename_entry(image, 6, "OK", "COM");
    // Twins: entry 7 keeps out/OK.COM, and entry 8 goes to out/8/OK.COM, in a folder named after
    // its number.
    rename_entry(image, 7, "OK", "COM");
    const std::string out = (dir.path() / "out").string();
    const std::vector<std::string> expected{
        "entry 1: the name '..' is not safe to write; not extracted",
        "entry 2: the name '../X' is not safe to write; not extracted",
        "entry 3: the name 'A\\B' is not safe to write; not extracted",
        "entry 4: the name '\\x01BAD' is not safe to write; not extracted",
        "entry 5: the name '.' is not safe to write; not extracted",
        "entry 6: the name '' is not safe to write; not extracted",
        "cannot be rebuilt: the name of entry 1 (..) cannot stand in a list file",
    };
    // Forced on purpose: force lifts the refusal to overwrite, not the refusal of a name. The list
    // is given up too, with only the first name that cannot stand in it reported.
    EXPECT_EQ(extract(image, out, true).problems, expected);
    // The second OK.COM in a folder of its own, below the extraction's.
    auto files = dir.snapshot();
    // The folders out and out/8 and one OK.COM in each. The snapshot starts above out, so a file
    // written through '../X' would be counted as well.
    EXPECT_EQ(files.size(), 4u);
    EXPECT_TRUE(files.count("out/OK.COM"));
    EXPECT_TRUE(files.count("out/8/OK.COM"));
}

TEST(ExtractPrograms, RefusesNamesThePlatformCannotHoldAsFiles) {
    const TempDir dir;
    Bytes image = testing::build_image_of_names({"A.COM", "B.COM", "C.COM"});
    rename_entry(image, 0, "CON", "");
    rename_entry(image, 1, "AUX", "COM");
    rename_entry(image, 2, "A:B", "");
    const std::vector<std::string> problems =
        extract(image, (dir.path() / "out").string(), false).problems;
#ifdef _WIN32
    // CON and AUX.COM are refused as files but don't stop the list: the rebuild's complaint passes
    // over them and names entry 3.
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "entry 1: the name 'CON' is not safe to write; not extracted",
                            "entry 2: the name 'AUX.COM' is not safe to write; not extracted",
                            "entry 3: the name 'A:B' is not safe to write; not extracted",
                            "cannot be rebuilt: the name of entry 3 (A:B) cannot stand in a "
                            "list file"}));
    EXPECT_EQ(dir.snapshot().size(), 1u);  // the folder alone
#else
    // Ordinary names on POSIX systems.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_TRUE(dir.exists("out/CON") && dir.exists("out/AUX.COM") && dir.exists("out/A:B"));
#endif
}

TEST(ExtractPrograms, OverwritesOnlyWhenForced) {
    const TempDir dir;
    const Bytes image = testing::worked_example().bytes();
    dir.write("out/HELLO.COM", "mine");
    dir.write("elsewhere", "kept");
#ifdef _WIN32
    dir.write("out/BIG.BAS", "mine too");
#else
    // The target is relative to the link's own folder, so it leads from out to the file elsewhere
    // beside it.
    std::filesystem::create_symlink("../elsewhere", dir.path() / "out/BIG.BAS");
#endif
    const std::string out = (dir.path() / "out").string();
    const auto before = dir.snapshot();
    EXPECT_EQ(extract(image, out, false).problems,
              (std::vector<std::string>{"entry 1: " + out + testing::native("/BIG.BAS") +
                                            " exists; not overwritten without --force",
                                        "entry 2: " + out + testing::native("/HELLO.COM") +
                                            " exists; not overwritten without --force",
                                        "no list written, as not every program was extracted"}));
    // Not even the list was added, although no file stood in its way.
    EXPECT_EQ(dir.changes_since(before), "");

    EXPECT_TRUE(extract(image, out, true).problems.empty());
    EXPECT_EQ(dir.read("out/HELLO.COM"), testing::pattern_bytes(300, 1));
    // The link itself was replaced by a file. Writing through it would have changed elsewhere,
    // which is checked next.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "out/BIG.BAS"));
    EXPECT_EQ(dir.read("elsewhere"), "kept");
}

TEST(ExtractPrograms, NeverReplacesAnInputOrWhatItWrote) {
    // The image holds programs named like the image itself and like another
    // input, and lies in the folder it is extracted into.
    const TempDir dir;
    Bytes image = testing::build_image_of_names({"M048X.ROM", "B.ROM", "C.COM"});
    dir.write("out/M048X.ROM", std::string(image.begin(), image.end()));
    dir.write("elsewhere/B.ROM", "another input");
    const std::string out = (dir.path() / "out").string();
    const std::string image_path = testing::native(out + "/M048X.ROM");
    const std::string other = (dir.path() / "elsewhere/B.ROM").string();
#ifndef _WIN32
    // Reached by another name: a link in the folder to the other input.
    std::filesystem::create_symlink(other, dir.path() / "out/B.ROM");
#else
    dir.write("out/B.ROM", "another input");
#endif
    const auto before = dir.snapshot();
    // On Windows out/B.ROM is a separate file and not a link, so its own path has to be among the
    // inputs for the same refusal to come.
    Safeguard safeguard({image_path, other, testing::native(out + "/B.ROM")});
    // Forced, so that the refusals can come only from the safeguard.
    const Extraction first = extract_with(image, out, true, image_path, safeguard);
    EXPECT_EQ(first.problems,
              (std::vector<std::string>{
                  "entry 1: " + image_path + " is one of this run's inputs; not extracted",
                  "entry 2: " + testing::native(out + "/B.ROM") +
                      " is one of this run's inputs; not extracted",
                  "no list written, as not every program was extracted"}));
    // A second image of the same run: what the first one wrote stays.
    const Extraction second = extract_with(image, out, true, "2.ROM", safeguard);
    // The third problem, after those of entries 1 and 2. The image is now called 2.ROM, yet the
    // message names the first image's path, which the shared safeguard kept along with the written
    // file.
    EXPECT_EQ(second.problems.at(2), "entry 3: " + testing::native(out + "/C.COM") +
                                         " was written in this run already, from entry 3 of " +
                                         image_path + "; not extracted");
    // Compared over both extractions: C.COM was written once, and neither image left a list.
    const std::string changes = dir.changes_since(before);
    EXPECT_EQ(changes, "added out/C.COM\n");
}

}  // namespace
}  // namespace rompack::inspect
