// The programs on the web page's files in memory: the same runs as on a
// disk, with the same bytes and the same messages.
#include "platform/web/virtual_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/program.h"
#include "driver/romdir_run.h"
#include "driver/run.h"
#include "page.h"
#include "support/images.h"
#include "support/temp_dir.h"

namespace rompack {
namespace {

using testing::pattern_bytes;

struct Ran {
    int status;
    std::string out;
    std::string err;
};

// Runs a whole command line against the tree in memory, with strings in place of the two standard
// streams. args.front() names the program, so args must not be empty; any name but romdir runs
// rompack.
Ran run_in_tree(const std::vector<std::string>& args) {
    StringOutput out;
    StringOutput err;
    const Program program = args.front() == "romdir" ? Program(run_romdir) : Program(run_rompack);
    const int status = run_on_streams(
        args.front(), [&] { return args; }, program, out, err);
    return {status, out.str(), err.str()};
}

// Fails the test when the tree refuses the file. The helper returns void because ASSERT_TRUE
// leaves the function it stands in without a value.
void put(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(virtual_files::put(path, Bytes(bytes.begin(), bytes.end()))) << path;
}

// A path that get gives no bytes for comes back as "(none)", which shows up readably in a failed
// comparison, while an empty file still comes back as an empty string.
std::string file(const std::string& path) {
    const auto bytes = virtual_files::get(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "(none)";
}

// The tree is state shared by the whole process, so each test starts from it emptied and filled
// with the worked example, and leaves it empty. The leading colons are needed: inside rompack a
// plain testing means rompack::testing, where pattern_bytes and worked_example_files are.
class VirtualFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        virtual_files::clear();
        for (const auto& [path, bytes] : testing::worked_example_files()) {
            put(path, bytes);
        }
    }
    void TearDown() override { virtual_files::clear(); }
};

// The steps build on each other: the image packed first is compared with its list, then extracted,
// and the extracted list is packed again.
TEST_F(VirtualFiles, PacksListsExtractsAndRebuildsAsOnADisk) {
    const Ran packed = run_in_tree({"rompack", "games/list.txt"});
    EXPECT_EQ(packed.status, 0) << packed.err;
    // HELLO.COM's 300 bytes take 1 block of 4096 and BIG.BAS's 20000 take 5, as 4 blocks hold only
    // 16384. One more block is taken beside the programs, so 64 - 7 = 57 are free, and 57 * 4 =
    // 228 kiByte.
    EXPECT_EQ(packed.out,
              "'M048GAMES.ROM' has successfully been created, containing 2 programs.\n"
              "There are 57/64 blocks of 4096 bytes still unused. (= 228 kiByte)\n");
    // EXPECT_TRUE on the comparison keeps a mismatch from printing two images of 262144 bytes.
    EXPECT_TRUE(file("M048GAMES.ROM") == testing::worked_example_image());
    // No other file was left: the image went in under a new name, then was renamed.
    EXPECT_EQ(virtual_files::files(),
              (std::vector<std::string>{"M048GAMES.ROM", "games/BIG.BAS", "games/HELLO.COM",
                                        "games/list.txt"}));

    const Ran listed = run_in_tree({"romdir", "--compare", "games/list.txt", "M048GAMES.ROM"});
    EXPECT_EQ(listed.status, 0) << listed.out << listed.err;
    EXPECT_NE(listed.out.find("identical to the image of games/list.txt"), std::string::npos)
        << listed.out;

    const Ran extracted = run_in_tree({"romdir", "--extract", "out/new", "M048GAMES.ROM"});
    EXPECT_EQ(extracted.status, 0) << extracted.out << extracted.err;
    EXPECT_EQ(file("out/new/HELLO.COM"), pattern_bytes(300, 1));
    EXPECT_EQ(file("out/new/BIG.BAS"), pattern_bytes(20000, 2));
    // The list it wrote gives the same image again.
    const Ran rebuilt = run_in_tree({"rompack", "out/new/M048GAMES.list"});
    EXPECT_EQ(rebuilt.status, 0) << rebuilt.out << rebuilt.err;
    EXPECT_TRUE(file("M048GAMES.ROM") == testing::worked_example_image());
}

// Status 1 goes with an entry the list names wrongly, told on standard output; status 2 goes with
// a list or image that cannot be read, or an output that cannot be created or deleted, told on
// standard error after the program's name. The rows share one tree, so the files they need are put
// before the first run.
TEST_F(VirtualFiles, TheMessagesOfFilesThatAreNotThere) {
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    // Entries are looked up from the list's own folder, so NONE.COM is reported as games/NONE.COM.
    // The output name on the first line is not: M048GAMES in games/out.txt leads to M048GAMES.ROM
    // at the root.
    put("games/bad.txt", "M048X\nNONE.COM\n");
    put("games/through.txt", "M048X\nHELLO.COM/A.COM\n");
    // From games this leads back to the folder games itself, which is there but is no file.
    put("games/folder.txt", "M048X\n../games\n");
    put("games/out.txt", "M048GAMES\nHELLO.COM\n");
    // Putting a file below M048GAMES.ROM makes a folder of that name, which the run cannot delete
    // to make room for its image.
    put("M048GAMES.ROM/inside", "a folder at the output path");
    // The output path starts at the root and not in games, so a single ".." already leads above
    // the tree.
    put("games/above.txt", "../M048UP\nHELLO.COM\n");
    // ".." goes back only from a folder that is there, as on a disk.
    put("games/nosuch.txt", "M048X\nnosuch/../BIG.BAS\n");
    // A file is no folder to go back from, so this fails even though games/BIG.BAS exists.
    put("games/fileon.txt", "M048X\nHELLO.COM/../BIG.BAS\n");
    put("games/outside.txt", "nosuch/../M048OUT\nHELLO.COM\n");
    // The counterpart that works: games/sub exists because of the file x put into it next, so
    // "sub/.." leads back to games.
    put("games/fine.txt", "M048FINE\nsub/../HELLO.COM\n");
    put("games/sub/x", "");
    // In the last row HELLO.COM takes one block and one more is taken beside it: 64 - 2 = 62
    // blocks are free, and 62 * 4 = 248 kiByte.
    const Row rows[] = {
        {{"rompack", "missing.txt"},
         2,
         "",
         "rompack: cannot read list file missing.txt: No such file or directory\n"},
        {{"rompack", "games"}, 2, "", "rompack: cannot read list file games: Is a directory\n"},
        {{"rompack", "games/bad.txt"}, 1, "games/NONE.COM does not exist or is not a file\n", ""},
        {{"rompack", "games/through.txt"},
         1,
         "games/HELLO.COM/A.COM does not exist or is not a file\n",
         ""},
        {{"rompack", "games/folder.txt"},
         1,
         "games/../games does not exist or is not a file\n",
         ""},
        {{"rompack", "games/out.txt"},
         2,
         "",
         "rompack: cannot delete M048GAMES.ROM: Is a directory\n"},
        {{"romdir", "none.ROM"}, 2, "", "romdir: none.ROM: No such file or directory\n"},
        // Nothing is above the tree's root.
        {{"rompack", "games/above.txt"},
         2,
         "",
         "rompack: cannot create ../M048UP.ROM: No such file or directory\n"},
        {{"rompack", "../games/list.txt"},
         2,
         "",
         "rompack: cannot read list file ../games/list.txt: No such file or directory\n"},
        {{"rompack", "games/nosuch.txt"},
         1,
         "games/nosuch/../BIG.BAS does not exist or is not a file\n",
         ""},
        {{"rompack", "games/fileon.txt"},
         1,
         "games/HELLO.COM/../BIG.BAS does not exist or is not a file\n",
         ""},
        {{"rompack", "games/outside.txt"},
         2,
         "",
         "rompack: cannot create nosuch/../M048OUT.ROM: No such file or directory\n"},
        {{"rompack", "games/fine.txt"},
         0,
         "'M048FINE.ROM' has successfully been created, containing 1 programs.\n"
         "There are 62/64 blocks of 4096 bytes still unused. (= 248 kiByte)\n",
         ""},
    };
    for (const Row& row : rows) {
        const Ran ran = run_in_tree(row.args);
        EXPECT_EQ(ran.status, row.status) << row.args[1];
        EXPECT_EQ(ran.out, row.out) << row.args[1];
        EXPECT_EQ(ran.err, row.err) << row.args[1];
    }
}

TEST_F(VirtualFiles, ThePageRunsCommandLinesAndGetsWhatTheyPrintAndWrote) {
    // What a run printed and the files it wrote, in the order it wrote them,
    // so that the page parses no sentence to find them.
    EXPECT_EQ(page::run({"rompack", "games/list.txt"}),
              "{\"status\": 0, \"stdout\": \"'M048GAMES.ROM' has successfully been created, "
              "containing 2 programs.\\u000aThere are 57/64 blocks of 4096 bytes still unused. (= "
              "228 kiByte)\\u000a\", \"stderr\": \"\", \"written\": [\"M048GAMES.ROM\"]}");
    EXPECT_EQ(page::run({"rompack", "games/none.txt"}),
              "{\"status\": 2, \"stdout\": \"\", \"stderr\": \"rompack: cannot read list file "
              "games/none.txt: No such file or directory\\u000a\", \"written\": []}");
    // An image written again over itself is written.
    EXPECT_NE(page::run({"rompack", "games/list.txt"}).find("\"written\": [\"M048GAMES.ROM\"]"),
              std::string::npos);
    const std::string extracted = page::run({"romdir", "--extract", "out", "M048GAMES.ROM"});
    // Quotes inside stdout are escaped, so "written" with plain quotes on both sides is found only
    // as the member's own name. It is the last member, so the rest of the text is its array and
    // the closing brace.
    EXPECT_EQ(extracted.substr(extracted.find("\"written\"")),
              "\"written\": [\"out/BIG.BAS\", \"out/HELLO.COM\", \"out/M048GAMES.list\"]}");
    EXPECT_EQ(file("out/HELLO.COM"), pattern_bytes(300, 1));
    // romdir's own document, as the page reads the image's mode, blocks and programs.
    const std::string listed = page::run({"romdir", "--json", "--map", "M048GAMES.ROM"});
    // romdir's JSON stands as a string inside the page's JSON, hence the escaped quotes. A find
    // that gives 0 checks the beginning only.
    EXPECT_EQ(listed.find("{\"status\": 0, \"stdout\": \"[\\u000a  {\\\"path\\\": "
                          "\\\"M048GAMES.ROM\\\", \\\"kind\\\": \\\"image\\\""),
              0u)
        << listed;
    EXPECT_NE(listed.find("{\\\"block\\\": 6, \\\"kind\\\": \\\"program\\\", \\\"entry\\\": 2"),
              std::string::npos);

    // A blank line is the list reader's: white space at its end, but not a
    // byte-order mark, which the reader keeps as a name.
    const std::string no_size = ", \"length\": null, \"blocks\": null, \"mode\": null}";
    // C2 A0 is a no-break space in UTF-8, so white space outside ASCII counts towards a blank line
    // too.
    EXPECT_EQ(page::check_line(" \t\xC2\xA0", false, "games"),
              "{\"blank\": true, \"message\": \"\"" + no_size);
    EXPECT_EQ(page::check_line("\xEF\xBB\xBF", false, "games"),
              "{\"blank\": false, \"message\": \"only the first 128 ascii characters are allowed, "
              "'\xEF\xBB\xBF' contains forbidden ones\"" +
                  no_size);
    EXPECT_EQ(page::check_line("LONGNAME1.COM", false, "games"),
              "{\"blank\": false, \"message\": \"stem 'LONGNAME1' of 'LONGNAME1.COM' is longer "
              "than 8 characters\"" +
                  no_size);
    EXPECT_EQ(page::check_line("m048X", true, ""),
              "{\"blank\": false, \"message\": \"output file has to begin with one element in "
              "['M048', 'M049']\"" +
                  no_size);
    // An entry is a chosen file, and its size and blocks are said; trailing
    // white space is the list reader's to drop.
    EXPECT_EQ(page::check_line("BIG.BAS \t", false, "games"),
              "{\"blank\": false, \"message\": \"\", \"length\": 20000, \"blocks\": 5, "
              "\"mode\": null}");
    EXPECT_EQ(page::check_line("games/M049X ", true, ""),
              "{\"blank\": false, \"message\": \"\", \"length\": null, \"blocks\": null, "
              "\"mode\": \"M049\"}");
    EXPECT_EQ(page::check_line("TETRIS.COM", false, "games"),
              "{\"blank\": false, \"message\": \"games/TETRIS.COM does not exist or is not a "
              "file\"" +
                  no_size);
    // A list is any text; one that names a mode is offered first.
    put("games/LIST", "M049X\nA.COM\n");
    put("games/notes", "some words\n");
    // The length 5 is given so that the string keeps its zero byte, which is what makes the file
    // no text.
    put("games/binary", std::string("M048\0", 5));
    // F6 before an ASCII letter is not valid UTF-8, so reading the lines fails before the good
    // M048X line can name a mode, yet the file still counts as text.
    put("games/latin1", "M048X\nJ\xF6rg.COM\n");
    EXPECT_EQ(page::list_kind("games/LIST"), "{\"text\": true, \"names_a_mode\": true}");
    EXPECT_EQ(page::list_kind("games/notes"), "{\"text\": true, \"names_a_mode\": false}");
    EXPECT_EQ(page::list_kind("games/binary"), "{\"text\": false, \"names_a_mode\": false}");
    EXPECT_EQ(page::list_kind("games/latin1"), "{\"text\": true, \"names_a_mode\": false}");
    EXPECT_EQ(page::list_kind("games/none"), "{\"text\": false, \"names_a_mode\": false}");
    EXPECT_EQ(page::modes(),
              "[{\"code\": \"M048\", \"image_size\": 262144, \"entries\": 32}, {\"code\": "
              "\"M049\", \"image_size\": 524288, \"entries\": 64}]");
    EXPECT_EQ(
        page::block_kinds(),
        "{\"program\": \"a program's bytes\", \"fill\": \"its zero fill alone\", \"gap\": \"a "
        "gap no program takes\", \"free\": \"free\", \"directory\": \"the directory\"}");
}

TEST_F(VirtualFiles, ThePagePlansArchivesAndJudgesUnreadFilesBySize) {
    // The plan is romdir --plan's document, of a list that is no chosen file.
    const std::string planned = page::plan("M048GAMES\nHELLO.COM\nBIG.BAS\n", "games");
    EXPECT_EQ(planned.find("{\"status\": 0, \"stdout\": \"{\\\"list\\\": \\\"games/.plan.txt\\\", "
                           "\\\"fits\\\": true"),
              0u)
        << planned;
    EXPECT_NE(planned.find("\\\"other_modes\\\": [{\\\"mode\\\": \\\"M049\\\", \\\"fits\\\": true"),
              std::string::npos);
    EXPECT_EQ(virtual_files::get("games/.plan.txt"), std::nullopt) << "taken out again";
    // With the first name taken, the plan moves on to .plan-1.txt and must leave the chosen file's
    // bytes alone.
    put("games/.plan.txt", "a chosen file of that name");
    EXPECT_NE(page::plan("M048X\nNONE.COM\n", "games").find("games/.plan-1.txt"),
              std::string::npos);
    EXPECT_EQ(file("games/.plan.txt"), "a chosen file of that name");
    EXPECT_EQ(page::plan("M048X\n", "games/HELLO.COM").find("{\"status\": 2,"), 0u)
        << "no list can be put below a file, and romdir says why";

    // The archive holds what it was given, under its path in the folder.
    ASSERT_EQ(run_in_tree({"rompack", "games/list.txt"}).status, 0);
    ASSERT_EQ(run_in_tree({"romdir", "-x", "out", "M048GAMES.ROM"}).status, 0);
    EXPECT_EQ(page::archive({"out/HELLO.COM", "out/BIG.BAS"}, "out", "out.zip"), "{\"status\": 0}");
    const std::string zip = file("out.zip");
    // A local header is 30 bytes long, so the first name starts at offset 30; "out/" has been
    // taken off it.
    EXPECT_EQ(zip.substr(30, 9), "HELLO.COM");
    // Finding the name and the whole content joined shows that the file is stored uncompressed,
    // with nothing between the two.
    EXPECT_NE(zip.find("BIG.BAS" + pattern_bytes(20000, 2)), std::string::npos);
    EXPECT_EQ(page::archive({"out/NONE.COM"}, "out", "none.zip"),
              "{\"status\": 2, \"error\": \"cannot read out/NONE.COM: No such file or "
              "directory\"}");

    // A file put in by its size alone is judged by its size, and never read
    // (a read of it would fail: File too large).
    ASSERT_TRUE(virtual_files::put_unread("games/HUGE.BIN", 20'000'000));
    // HUGE.BIN's 20000000 bytes take 4883 blocks and HELLO.COM takes 1, so the message gives 4884
    // * 4 = 19536 kb.
    put("games/huge.txt", "M048HUGE\nHELLO.COM\nHUGE.BIN\n");
    const Ran packed = run_in_tree({"rompack", "games/huge.txt"});
    EXPECT_EQ(packed.status, 1);
    EXPECT_EQ(packed.out,
              "fitting all files results in 19536.0 kb, which is more than the 256.0 kb allowed\n");
    const Ran listed = run_in_tree({"romdir", "games/HUGE.BIN"});
    EXPECT_EQ(listed.out.find("games/HUGE.BIN: no image: size is 20000000 bytes"), 0u)
        << listed.out;
    EXPECT_FALSE(virtual_files::get("games/HUGE.BIN"));
    // These are 16 MiB and 32 MiB; HUGE.BIN's 20000000 bytes lie between them.
    EXPECT_EQ(page::read_limits(), "{\"pack\": 16777216, \"inspect\": 33554432}");
}

TEST_F(VirtualFiles, TheTreeKeepsFilesAndFoldersApart) {
    EXPECT_FALSE(virtual_files::put("games/HELLO.COM/X", {}));  // a file on the way
    EXPECT_FALSE(virtual_files::put("games", {}));              // a folder there
    EXPECT_FALSE(virtual_files::put("../up", {}));              // above the root
    // Nothing was put below games/sub in this test, yet put itself resolves the path to games/NEW.
    // The paths in a list are held to a stricter rule, as nosuch/.. shows above.
    EXPECT_TRUE(virtual_files::put("./games/sub/../NEW", {1, 2}));
    EXPECT_EQ(file("games/NEW"), std::string("\x01\x02", 2));
    EXPECT_FALSE(virtual_files::get("games").has_value());
}

}  // namespace
}  // namespace rompack
