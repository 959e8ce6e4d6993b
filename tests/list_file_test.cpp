/*
 * Checks the two steps that turn a list file into input for an image. plan_list works on the split
 * lines alone: the first names the output and thereby the mode, the others are entries joined to
 * the folder of the list. get_file_contents goes from the path of a list to the bytes of the files
 * it names, so its tests build real folders in a TempDir. Both report bad input as InputError, and
 * the tests pin the exact message, because the order of the checks shows only in which message
 * wins.
 */
#include "input/list_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>

#include "common/error.h"
#include "input/config.h"
#include "support/error_message.h"
#include "support/temp_dir.h"

namespace rompack {
namespace {

using testing::TempDir;

// Lines as split_list_lines gives them, every one kept, viewing `owned`.
ListLines lines_of(const std::vector<std::string>& owned) {
    ListLines lines;
    // The kept lines point into the strings of `owned`, so that vector must outlive the result. A
    // temporary passed within the same full expression lives long enough.
    lines.kept.assign(owned.begin(), owned.end());
    lines.count = owned.size();
    return lines;
}

std::string plan_error(const std::vector<std::string>& owned) {
    return testing::message_of<InputError>([&] { plan_list("g/list.txt", lines_of(owned)); });
}

TEST(PlanList, ChecksInOrderBeforeAnyFileIsTouched) {
    // Each call gets one step further than the one before: no line at all, an output line without
    // entries, an output name without a known mode, and last a repeated entry.
    EXPECT_EQ(plan_error({}), "output file missing in g/list.txt");
    EXPECT_EQ(plan_error({"M048"}), "no input files were specified in g/list.txt");
    EXPECT_EQ(plan_error({"m048", "A.COM"}),
              "output file has to begin with one element in ['M048', 'M049']");
    EXPECT_EQ(plan_error({"M048", "A.COM", "B.COM", "A.COM"}),
              "entries of g/list.txt are not unique");
    // The output name is checked before the entries.
    EXPECT_EQ(plan_error({"X", "A.COM", "A.COM"}),
              "output file has to begin with one element in ['M048', 'M049']");
}

TEST(PlanList, CountsEntriesAgainstTheModeBeforeUniqueness) {
    // The limit depends on the mode, so the mode has to be known before entries can be counted.
    // Exactly 32 or 64 entries pass.
    for (const auto& [modus, limit] : {std::pair{"M048", 32}, std::pair{"M049", 64}}) {
        std::vector<std::string> lines{modus};
        for (int k = 0; k < limit; ++k) {
            lines.push_back("F" + std::to_string(k) + ".COM");
        }
        EXPECT_NO_THROW(plan_list("l", lines_of(lines))) << modus;
        // Both the count and the uniqueness rule are now broken; the message about the count shows
        // that it is checked first.
        lines.push_back("F0.COM");  // one too many, and a repeat
        EXPECT_EQ(plan_error(lines), std::to_string(limit + 1) + " entries are more than the " +
                                         std::to_string(limit) + " allowed")
            << modus;
    }
    // A million lines are counted, and only the first ones kept.
    std::string many = "M049\n";
    for (int k = 0; k < 1000000; ++k) {
        many += "F" + std::to_string(k) + "\n";
    }
    // One line for the output and 64 for entries make the 65 kept. The plan must take its number
    // from `count`, which is 1000001 here including the output line; the size of `kept` would hide
    // the excess.
    const ListLines lines = split_list_lines(many, "l", 1 + largest_number_of_files);
    EXPECT_EQ(lines.kept.size(), 65u);
    EXPECT_EQ(testing::message_of<InputError>([&] { plan_list("l", lines); }),
              "1000000 entries are more than the 64 allowed");
}

TEST(PlanList, JoinsEntriesToTheListFolder) {
    // "HELLO.COM" and "./HELLO.COM" lead to the same path and still pass as unique, so uniqueness
    // is judged on the lines as written, not on the joined paths.
    const std::vector<std::string> lines = {"out/M049X",   "HELLO.COM",  "./HELLO.COM",
                                            "sub//B.BAS/", "/abs/C.COM", "../D"};
    const ListPlan plan = plan_list("games/list.txt", lines_of(lines));
    EXPECT_EQ(plan.modus, "M049");
    // The output path is not joined to the folder of the list: it stays "out/M049X.ROM", without
    // "games/" in front.
    EXPECT_EQ(plan.outputfile, testing::native("out/M049X.ROM"));
    // An absolute entry replaces the folder, and ".." is kept instead of being resolved against
    // "games".
    std::vector<std::string> expected = {"games/HELLO.COM", "games/HELLO.COM", "games/sub/B.BAS",
                                         "/abs/C.COM", "games/../D"};
    for (std::string& path : expected) {
        path = testing::native(path);
    }
    EXPECT_EQ(plan.entry_paths, expected);
    // A list without a folder in its path adds no prefix to its entries.
    EXPECT_EQ(plan_list("list.txt", lines_of({"M048", "A.COM"})).entry_paths,
              std::vector<std::string>{"A.COM"});
}

TEST(GetFileContents, ReadsEveryFileWholeInListOrder) {
    const TempDir dir;
    // Blank lines, a CR LF end, trailing spaces and a trailing tab are mixed in on purpose; three
    // entries must remain after the output line.
    dir.write("games/list.txt", "\n  \nM048GAMES  \r\nHELLO.COM\n\nsub/BIG.BAS\t\nEMPTY\n\n");
    dir.write("games/HELLO.COM", testing::pattern_bytes(300, 1));
    dir.write("games/sub/BIG.BAS", testing::pattern_bytes(20000, 2));
    dir.write("games/EMPTY", "");
    const std::string list = (dir.path() / "games/list.txt").string();
    const ListContents result = get_file_contents(list);
    EXPECT_EQ(result.outputfile, "M048GAMES.ROM");
    EXPECT_EQ(result.modus, "M048");
    ASSERT_EQ(result.contents.size(), 3u);
    const char* names[] = {"HELLO.COM", "BIG.BAS", "EMPTY"};
    const std::string bytes[] = {testing::pattern_bytes(300, 1), testing::pattern_bytes(20000, 2),
                                 ""};
    for (std::size_t k = 0; k < 3; ++k) {
        // Only the last component becomes the name, so "sub/BIG.BAS" is stored as "BIG.BAS".
        EXPECT_EQ(result.contents[k].filename, names[k]);
        EXPECT_EQ(std::string(result.contents[k].content.begin(), result.contents[k].content.end()),
                  bytes[k]);
        // Reading does not place anything: -1 marks a file that has no sector yet.
        EXPECT_EQ(result.contents[k].starting_sector, -1);
    }
}

TEST(GetFileContents, NamesTheFirstEntryThatIsNotAFile) {
    const TempDir dir;
    const std::string root = dir.path().string();
    const auto at_root = [&](const std::string& entry) {
        return root + testing::native("/" + entry);
    };
    dir.write("A.COM", "a");
    dir.write("folder/x", "");
    dir.write("C.COM", "c");
    struct Case {
        std::string entries;
        std::string message;
    };
    // A missing file, a folder, and a path that goes through a regular file all give the same
    // message. LONGNAME1.COM does not exist either, yet its stem is what gets reported, so the
    // name is checked before the file. The component of 300 characters is beyond what common file
    // systems accept, and this too must end in the usual message, not in a different error.
    std::vector<Case> cases = {
        {"A.COM\nMISSING.COM\n", at_root("MISSING.COM") + " does not exist or is not a file"},
        {"folder\n", at_root("folder") + " does not exist or is not a file"},
        {"A.COM/X\n", at_root("A.COM/X") + " does not exist or is not a file"},
        // The name rules come first, in list order, one entry at a time.
        {"MISSING.COM\nLONGNAME1.COM\n",
         at_root("MISSING.COM") + " does not exist or is not a file"},
        {"LONGNAME1.COM\n", "stem 'LONGNAME1' of 'LONGNAME1.COM' is longer than 8 characters"},
        {"A.COM\nC.COM\nLONGNAME1.C\n",
         "stem 'LONGNAME1' of 'LONGNAME1.C' is longer than 8 characters"},
        {std::string(300, 'D') + "/X.COM\n",
         at_root(std::string(300, 'D') + "/X.COM") + " does not exist or is not a file"},
    };
#ifndef _WIN32
    // Opening a FIFO for reading normally blocks until a writer appears, so the entry has to be
    // refused by its file type for this test to finish.
    ASSERT_EQ(mkfifo((dir.path() / "PIPE").c_str(), 0600), 0);
    std::filesystem::create_symlink("MISSING", dir.path() / "DANGLING");
    cases.push_back({"PIPE\n", at_root("PIPE") + " does not exist or is not a file"});
    cases.push_back({"DANGLING\n", at_root("DANGLING") + " does not exist or is not a file"});
    // An absolute entry is reported as it stands, without the root in front.
    cases.push_back({"/dev/null\n", "/dev/null does not exist or is not a file"});
#else
    // Windows reserves device names such as CON in either case and also with an extension, and
    // does not allow < or | in file names.
    for (const char* device : {"CON", "nul", "COM1", "AUX.COM", "LPT9.BIN", "A<B.COM", "A|B"}) {
        cases.push_back(
            {std::string(device) + "\n", at_root(device) + " does not exist or is not a file"});
    }
#endif
    for (const Case& c : cases) {
        // The list is rewritten for each case, while the files created above stay in place.
        dir.write("list.txt", "M048\n" + c.entries);
        try {
            get_file_contents(root + testing::native("/list.txt"));
            // Reached only when nothing was thrown, so an accepted list counts as a failure.
            ADD_FAILURE() << c.entries << ": accepted";
        } catch (const InputError& error) {
            EXPECT_EQ(error.message(), c.message) << c.entries;
        }
    }
}

}  // namespace
}  // namespace rompack
