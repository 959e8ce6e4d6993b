#include "input/list_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/input_error.h"
#include "support/temp_dir.h"

namespace rompack {
namespace {

using testing::TempDir;

std::vector<std::string> lines_of(std::initializer_list<const char*> lines) {
    return {lines.begin(), lines.end()};
}

std::string plan_error(const std::vector<std::string>& lines) {
    try {
        plan_list("g/list.txt", lines);
    } catch (const InputError& error) {
        return error.message();
    }
    return "no error";
}

TEST(PlanList, ChecksInOrderBeforeAnyFileIsTouched) {
    EXPECT_EQ(plan_error({}), "output file missing in g/list.txt");
    EXPECT_EQ(plan_error(lines_of({"M048"})), "no input files were specified in g/list.txt");
    EXPECT_EQ(plan_error(lines_of({"m048", "A.COM"})),
              "output file has to begin with one element in ['M048', 'M049']");
    EXPECT_EQ(plan_error(lines_of({"M048", "A.COM", "B.COM", "A.COM"})),
              "entries of g/list.txt are not unique");
    // The output name is checked before the entries.
    EXPECT_EQ(plan_error(lines_of({"X", "A.COM", "A.COM"})),
              "output file has to begin with one element in ['M048', 'M049']");
}

TEST(PlanList, CountsEntriesAgainstTheModeBeforeUniqueness) {
    for (const auto& [modus, limit] : {std::pair{"M048", 32}, std::pair{"M049", 64}}) {
        std::vector<std::string> lines{modus};
        for (int k = 0; k < limit; ++k) {
            lines.push_back("F" + std::to_string(k) + ".COM");
        }
        EXPECT_NO_THROW(plan_list("l", lines)) << modus;
        lines.push_back("F0.COM");  // one too many, and a repeat
        EXPECT_EQ(plan_error(lines), std::to_string(limit + 1) + " entries are more than the " +
                                         std::to_string(limit) + " allowed")
            << modus;
    }
}

TEST(PlanList, JoinsEntriesToTheListFolder) {
    const std::vector<std::string> lines =
        lines_of({"out/M049X", "HELLO.COM", "./HELLO.COM", "sub//B.BAS/", "/abs/C.COM", "../D"});
    const ListPlan plan = plan_list("games/list.txt", lines);
    EXPECT_EQ(plan.modus, "M049");
    EXPECT_EQ(plan.outputfile, "out/M049X.ROM");
    EXPECT_EQ(plan.entry_paths, lines_of({"games/HELLO.COM", "games/HELLO.COM", "games/sub/B.BAS",
                                          "/abs/C.COM", "games/../D"}));
    EXPECT_EQ(plan_list("list.txt", lines_of({"M048", "A.COM"})).entry_paths, lines_of({"A.COM"}));
}

TEST(GetFileContents, ReadsEveryFileWholeInListOrder) {
    const TempDir dir;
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
        EXPECT_EQ(result.contents[k].filename, names[k]);
        EXPECT_EQ(std::string(result.contents[k].content.begin(), result.contents[k].content.end()),
                  bytes[k]);
        EXPECT_EQ(result.contents[k].starting_sector, -1);
    }
}

TEST(GetFileContents, NamesTheFirstEntryThatIsNotAFile) {
    const TempDir dir;
    const std::string root = dir.path().string();
    dir.write("A.COM", "a");
    dir.write("folder/x", "");
    dir.write("C.COM", "c");
    ASSERT_EQ(mkfifo((dir.path() / "PIPE").c_str(), 0600), 0);
    std::filesystem::create_symlink("MISSING", dir.path() / "DANGLING");
    std::filesystem::create_symlink("A.COM", dir.path() / "LINK.COM");
    struct Case {
        std::string entries;
        std::string message;
    };
    const Case cases[] = {
        {"A.COM\nMISSING.COM\n", root + "/MISSING.COM does not exist or is not a file"},
        {"folder\n", root + "/folder does not exist or is not a file"},
        {"PIPE\n", root + "/PIPE does not exist or is not a file"},
        {"DANGLING\n", root + "/DANGLING does not exist or is not a file"},
        {"A.COM/X\n", root + "/A.COM/X does not exist or is not a file"},
        {"/dev/null\n", "/dev/null does not exist or is not a file"},
        // The name rules come first, in list order, one entry at a time.
        {"MISSING.COM\nLONGNAME1.COM\n", root + "/MISSING.COM does not exist or is not a file"},
        {"LONGNAME1.COM\n", "stem 'LONGNAME1' of 'LONGNAME1.COM' is longer than 8 characters"},
        {"A.COM\nLINK.COM\nLONGNAME1.C\n",
         "stem 'LONGNAME1' of 'LONGNAME1.C' is longer than 8 characters"},
        {std::string(300, 'D') + "/X.COM\n",
         root + "/" + std::string(300, 'D') + "/X.COM does not exist or is not a file"},
    };
    for (const Case& c : cases) {
        dir.write("list.txt", "M048\n" + c.entries);
        try {
            get_file_contents(root + "/list.txt");
            ADD_FAILURE() << c.entries << ": accepted";
        } catch (const InputError& error) {
            EXPECT_EQ(error.message(), c.message) << c.entries;
        }
    }
}

}  // namespace
}  // namespace rompack
