// rompack end to end, the cases that hold on every platform.
#include <filesystem>
#include <future>

#include "support/end_to_end.h"

namespace rompack {
namespace {

using namespace std::string_literals;

namespace fs = std::filesystem;
using testing::EndToEnd;
using testing::native;
using testing::pattern_bytes;
using testing::RunOptions;
using testing::RunResult;
using testing::worked_example_image;
using testing::worked_example_report;

// The list lies in games/ but the image appears in the folder of the run: the output name is taken
// relative to the latter, the program names relative to the list's folder.
TEST_F(EndToEnd, PacksTheWorkedExample) {
    write_worked_example();
    const auto before = dir.snapshot();
    const RunResult result = rompack({"games/list.txt"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, worked_example_report);
    EXPECT_EQ(result.err, "");
    // Compared inside EXPECT_TRUE, so that a mismatch does not print two whole images.
    EXPECT_TRUE(dir.read("M048GAMES.ROM") == worked_example_image()) << "image differs";
    // With the image taken out, the folder must be as it was: the inputs are untouched and no
    // temporary file stays behind.
    auto after = dir.snapshot();
    after.erase("M048GAMES.ROM");
    EXPECT_EQ(after, before);
}

TEST_F(EndToEnd, CommandLinesThatAreNotOneListFile) {
    write_worked_example();
    // A valid list under the option's own name: were --help taken for a file, the run would
    // succeed and leave an image, which the snapshot comparison below would show.
    dir.write("--help", "M048HELP\ngames/HELLO.COM\n");
    const std::string usage =
        "Usage: " + testing::program_path(ROMPACK_BINARY) + " [input_file_list]\n";
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string out_starts;  // all of it, unless it ends in "..."
        std::string err;
    };
    // The number of arguments is judged before their words: --help followed by a list gives the
    // bare usage, not the help text. Usage, help and version all end with status 0.
    const Row rows[] = {
        {{}, 0, usage, ""},
        {{"games/list.txt", "games/list.txt"}, 0, usage, ""},
        {{"--help", "games/list.txt"}, 0, usage, ""},
        {{"--help"}, 0, usage + "\nPacks the program files ...", ""},
        {{"-h"}, 0, usage + "\nPacks the program files ...", ""},
        {{"--version"}, 0, "rompack " ROMPACK_VERSION "\n", ""},
        {{"-V"}, 0, "rompack " ROMPACK_VERSION "\n", ""},
        // Only those exact words: anything else names a list file.
        {{"--hel"}, 2, "", "rompack: cannot read list file --hel: No such file or directory\n"},
        {{"-help"}, 2, "", "rompack: cannot read list file -help: No such file or directory\n"},
    };
    const auto before = dir.snapshot();
    for (const Row& row : rows) {
        // The guard is needed because front() on an empty vector is undefined, and the first row
        // has no arguments.
        const std::string label = row.args.empty() ? "(none)" : row.args.front();
        const RunResult result = rompack(row.args);
        EXPECT_EQ(result.exit_status, row.status) << label;
        if (row.out_starts.ends_with("...")) {
            // Drops the three dots and compares the rest as a prefix, so the help text may grow
            // without a change here.
            const std::string start = row.out_starts.substr(0, row.out_starts.size() - 3);
            EXPECT_TRUE(result.out.starts_with(start)) << label << ": " << result.out;
            EXPECT_NE(result.out.find("./--help"), std::string::npos) << label;
#ifdef _WIN32
            // The zip holds the manual beside the programs, and no man page.
            EXPECT_NE(result.out.find("docs\\messages.md in the folder of rompack.exe"),
                      std::string::npos)
                << label;
#else
            EXPECT_NE(result.out.find("man rompack"), std::string::npos) << label;
#endif
        } else {
            EXPECT_EQ(result.out, row.out_starts) << label;
        }
        EXPECT_EQ(result.err, row.err) << label;
    }
    // One snapshot serves all the rows, so it also shows that neither the help rows nor the
    // failing ones wrote an image.
    EXPECT_EQ(dir.changes_since(before), "");

    // A list file named like an option is reached through its folder.
    const RunResult result = rompack({"./--help"});
    EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
    EXPECT_TRUE(result.out.starts_with("'M048HELP.ROM' has successfully been created"))
        << result.out;
}

TEST_F(EndToEnd, ListErrorsPrintTheirMessageAndLeaveEverythingAsItWas) {
    dir.write("g/A.COM", "a");
    dir.write("g/B.COM", "b");
    dir.write("M048GAMES.ROM", "an old image, kept when the list is wrong");
    // 33 is one more than the limit. The entries are all the same name, so this case also fixes
    // the order of the checks: the count is reported before the repetition.
    std::string thirty_three = "M048GAMES\n";
    for (int k = 0; k < 33; ++k) {
        thirty_three += "A.COM\n";
    }
    struct Case {
        const char* label;
        std::string list;
        std::string message;
    };
    // Some cases hang on small differences. A no-break space (C2 A0) counts as blank, and trailing
    // spaces are dropped before names are compared, so "A.COM  " repeats "A.COM"; a space before
    // the mode is not dropped. The s suffix on the NUL case keeps the whole literal, which would
    // otherwise end at the NUL.
    const Case cases[] = {
        {"empty", "", "output file missing in " + native("g/list.txt")},
        {"blank lines only", "\n \t\r\n\xc2\xa0\n",
         "output file missing in " + native("g/list.txt")},
        {"output line alone", "M048GAMES\n\n",
         "no input files were specified in " + native("g/list.txt")},
        {"lower-case mode", "m048games\nA.COM\n",
         "output file has to begin with one element in ['M048', 'M049']"},
        {"leading space", " M048GAMES\nA.COM\n",
         "output file has to begin with one element in ['M048', 'M049']"},
        {"byte-order mark", "\xef\xbb\xbfM048GAMES\nA.COM\n",
         "output file has to begin with one element in ['M048', 'M049']"},
        {"mode in a folder name", "M048/GAMES\nA.COM\n",
         "output file has to begin with one element in ['M048', 'M049']"},
        {"33 entries, repeated", thirty_three, "33 entries are more than the 32 allowed"},
        {"repeated entry", "M048GAMES\nA.COM\nB.COM\nA.COM  \n",
         "entries of " + native("g/list.txt") + " are not unique"},
        {"long stem", "M048GAMES\nA.COM\nLONGNAME1.COM\n",
         "stem 'LONGNAME1' of 'LONGNAME1.COM' is longer than 8 characters"},
        {"long extension", "M048GAMES\nA.COMX\n",
         "extension 'COMX' of 'A.COMX' is longer than 3 characters"},
        {"non-ASCII", "M048GAMES\nJ\xc3\xb6rg.COM\n",
         "only the first 128 ascii characters are allowed, 'J\xc3\xb6rg.COM' contains forbidden "
         "ones"},
        {"missing file", "M048GAMES\nA.COM\nC.COM\nB.COM\n",
         native("g/C.COM") + " does not exist or is not a file"},
        {"a folder", "M048GAMES\n.\n", "g does not exist or is not a file"},
        {"NUL in a name", "M048GAMES\nA.COM\nA\0X.COM\n"s,
         native("g/A\0X.COM"s) + " does not exist or is not a file"},
    };
    // Taken before the first list is written, so g/list.txt has to be erased from each later
    // snapshot. What remains must match exactly, the old image included.
    const auto before = dir.snapshot();
    for (const Case& c : cases) {
        dir.write("g/list.txt", c.list);
        expect_input_error(rompack({"g/list.txt"}), c.message, c.label);
        auto after = dir.snapshot();
        after.erase("g/list.txt");
        EXPECT_EQ(after, before) << c.label;
    }
}

// A list with an output line and no entries is used because its message quotes the list's path:
// the leading ./ and the doubled slash must be gone from it.
TEST_F(EndToEnd, ShowsTheListPathNormalized) {
    dir.write("games/list.txt", "M048\n");
    expect_input_error(rompack({"./games//list.txt"}),
                       "no input files were specified in " + native("games/list.txt"));
}

TEST_F(EndToEnd, ReportsAFullImageAndCountsM049BlocksOutOf128) {
    // Two files of 63 and one block; the second's fill of 512 bytes holds the directory.
    dir.write("list.txt", "M048FULL\nA.BIN\nB.BIN\n");
    // One byte short of 63 blocks. A length that is an exact multiple of 4096 takes a further
    // block, so 63 * 4096 would need 64 and leave no room for B.BIN.
    dir.write("A.BIN", pattern_bytes(63 * 4096 - 1, 3));
    dir.write("B.BIN", pattern_bytes(4096 - 512, 4));
    RunResult result = rompack({"list.txt"});
    EXPECT_EQ(result.out,
              "'M048FULL.ROM' has successfully been created, containing 2 programs.\n"
              "There are 0/64 blocks of 4096 bytes still unused. (= 0 kiByte)\n");
    EXPECT_EQ(dir.read("M048FULL.ROM").size(), 262144u);

    // The output name already ends in .ROM and does not get a second one. The empty X still takes
    // a block, and the directory at the end of the image takes another: 128 - 2 = 126 blocks
    // unused, and 126 * 4 = 504 KiB.
    dir.write("one/list.txt", "M049-ONE.ROM\nX\n");
    dir.write("one/X", "");
    result = rompack({"one/list.txt"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out,
              "'M049-ONE.ROM' has successfully been created, containing 1 programs.\n"
              "There are 126/128 blocks of 4096 bytes still unused. (= 504 kiByte)\n");
    const std::string image = dir.read("M049-ONE.ROM");
    // Fatal on purpose: with a shorter image, the substr calls below could start past its end and
    // throw.
    ASSERT_EQ(image.size(), 524288u);
    // A name without an extension: bytes 9 to 11 are A0 20 20.
    EXPECT_EQ(image.substr(524288 - 1024, 16),
              "\x00\x58\xA0\x20\x20\x20\x20\x20\xA0\xA0\x20\x20\x00\x00\x00\x00"s);
    // The directory starts 1024 bytes before the end and its one entry takes 16, so the other 1008
    // bytes must all be the filler E5.
    EXPECT_EQ(image.substr(524288 - 1008), std::string(1008, '\xE5'));
}

TEST_F(EndToEnd, SizeErrorsLeaveTheOutputPathAsItWasAndCreateNoFile) {
    struct Case {
        const char* label;
        std::size_t a, b;  // the lengths of A.BIN and B.BIN
        std::string message;
    };
    // First case: 64 * 4096 bytes take 65 blocks and the empty B.BIN one more, so 66 * 4 = 264
    // KiB. Second case: 63 blocks and one block do fit into 64, but B.BIN leaves 511 bytes at the
    // end, one fewer than the 512 that suffice in the full image above.
    const Case cases[] = {
        {"two blocks too many", 64 * 4096, 0,
         "fitting all files results in 264.0 kb, which is more than the 256.0 kb allowed"},
        {"no room for the directory", 63 * 4096 - 1, 4096 - 511, "cannot fit directory :/"},
    };
    dir.write("list.txt", "M048BIG\nA.BIN\nB.BIN\n");
    for (const Case& c : cases) {
        dir.write("A.BIN", pattern_bytes(c.a, 5));
        dir.write("B.BIN", pattern_bytes(c.b, 6));
        // The round without an image comes first, and the removal after the loop restores that
        // state for the next case. Swapped, the round meant to start with nothing would find the
        // old image.
        for (const bool old_image : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (old_image ? ", over an old image" : ""));
            if (old_image) {
                dir.write("M048BIG.ROM", worked_example_image());
            }
            const auto before = dir.snapshot();
            expect_input_error(rompack({"list.txt"}), c.message);
            EXPECT_EQ(dir.changes_since(before), "");
        }
        fs::remove(dir.path() / "M048BIG.ROM");
    }
}

// Inputs must be read in full before the output path is replaced. In the first run M048.ROM is
// both program and image, so its 11 old bytes have to turn up at the start of the new one; in the
// second the list gives way to its own image.
TEST_F(EndToEnd, OutputMayBeAProgramFileOrTheListItself) {
    dir.write("list.txt", "M048.ROM\nM048.ROM\n");
    dir.write("M048.ROM", "old program");
    RunResult result = rompack({"list.txt"});
    EXPECT_EQ(result.exit_status, 0);
    std::string image = dir.read("M048.ROM");
    ASSERT_EQ(image.size(), 262144u);
    EXPECT_EQ(image.substr(0, 11), "old program");

    dir.write("M048LIST.ROM", "M048LIST.ROM\nA.COM\n");
    dir.write("A.COM", "a");
    result = rompack({"M048LIST.ROM"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(dir.read("M048LIST.ROM").size(), 262144u);
    // Only the names matter here: two inputs, the image that replaced a list, and the earlier
    // image. Any other name would be a leftover of a run.
    std::vector<std::string> names;
    for (const auto& [name, what] : dir.snapshot()) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A.COM", "M048.ROM", "M048LIST.ROM", "list.txt"}));
}

TEST_F(EndToEnd, StandardOutputOnAFileThatTheRunReadsOrWritesIsRefused) {
    // `rompack list.txt >> HELLO.COM` would add the report to a program,
    // and `>> M048GAMES.ROM` write it into the image that the new one
    // replaces: neither is begun. A file that the run neither reads nor
    // writes takes the report.
    write_worked_example_with_its_image();
    // A hard link is the same file under another path, so comparing paths would miss it. The
    // message still gives the name by which the run reads the program.
    fs::create_hard_link(dir.path() / "games/HELLO.COM", dir.path() / "ALIAS.COM");
    struct Case {
        const char* label;
        std::string output;  // the file standard output appends to
        std::string err;
    };
    const Case cases[] = {
        {"the list", "games/list.txt",
         "rompack: standard output is games/list.txt, one of this run's inputs\n"},
        {"a program", "games/HELLO.COM",
         "rompack: standard output is " + native("games/HELLO.COM") +
             ", one of this run's inputs\n"},
        {"another name of a program", "ALIAS.COM",
         "rompack: standard output is " + native("games/HELLO.COM") +
             ", one of this run's inputs\n"},
        {"the image", "M048GAMES.ROM",
         "rompack: standard output is M048GAMES.ROM, the image this run writes\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Standard output goes to the file itself, so the unchanged folder is what proves that no
        // report was appended and no image replaced.
        const auto before = dir.snapshot();
        RunOptions options;
        options.stdout_path = (dir.path() / c.output).string();
        const RunResult result = rompack({"games/list.txt"}, options);
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(dir.changes_since(before), "");
    }
    RunOptions options;
    options.stdout_path = (dir.path() / "report.txt").string();
    EXPECT_EQ(rompack({"games/list.txt"}, options).exit_status, 0);
    EXPECT_EQ(dir.read("report.txt"), worked_example_report);
}

TEST_F(EndToEnd, RunsSideBySideOnOneOutputEachLeaveAWholeImageOfOneList) {
    // Lists that give different images of one name; each round starts them
    // at once, and the last rename wins.
    constexpr int lists = 3;
    // List k names k + 1 programs of 3000 + 5000 * k bytes, with seed 7 + k: one of 3000 bytes,
    // two of 8000, three of 13000. Count, length and contents all differ, so no two lists can give
    // the same image.
    for (int k = 0; k < lists; ++k) {
        const std::string folder = "l" + std::to_string(k);
        std::string list = "M048SAME\n";
        for (int p = 0; p <= k; ++p) {
            const std::string name = "P" + std::to_string(p) + ".BIN";
            dir.write(folder + "/" + name,
                      pattern_bytes(3000 + 5000 * static_cast<std::size_t>(k), 7 + k));
            list += name + "\n";
        }
        dir.write(folder + "/list.txt", list);
    }
    const auto before = dir.snapshot();
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::future<RunResult>> runs;
        for (int k = 0; k < lists; ++k) {
            // launch::async gives each run its own thread instead of putting it off until get(),
            // and the futures are kept in the vector because the destructor of a dropped one would
            // wait for its run. k is captured by value, since the loop goes on changing it.
            runs.push_back(std::async(std::launch::async, [this, k] {
                return testing::run_in(dir.path(), ROMPACK_BINARY,
                                       {native("l" + std::to_string(k) + "/list.txt")});
            }));
        }
        for (std::future<RunResult>& run : runs) {
            const RunResult result = run.get();
            EXPECT_EQ(result.exit_status, 0) << result.err;
            EXPECT_EQ(result.err, "");
            EXPECT_NE(result.out.find("has successfully been created"), std::string::npos);
        }
        // Status 0 from the comparison counts as a match. As the three images differ, a sum of 1
        // means the file is wholly that of one list; a mixture of two would match none and give 0.
        int identical = 0;
        for (int k = 0; k < lists; ++k) {
            const RunResult compared = testing::run_in(
                dir.path(), ROMDIR_BINARY,
                {"--compare", native("l" + std::to_string(k) + "/list.txt"), "M048SAME.ROM"});
            identical += compared.exit_status == 0 ? 1 : 0;
        }
        EXPECT_EQ(identical, 1) << "the image is not that of exactly one list";
        // The snapshot dates from before the first round, when no image existed, so later rounds
        // also read "added" although they replace one. A temporary file left by any of the runs
        // would show up here too.
        EXPECT_EQ(dir.changes_since(before), "added M048SAME.ROM\n");
    }
}

TEST_F(EndToEnd, FailuresOfTheSystemGoToStandardErrorWithStatusTwo) {
    write_worked_example();
    fs::create_directory(dir.path() / "folder.txt");
    // F6 followed by r is no valid UTF-8 sequence. It stands in the third line of the list, hence
    // bad.txt:3 in the message.
    dir.write("bad.txt", "M048\nA.COM\nJ\xf6rg.COM\n");
    // The mode is looked for in the last part of the output path, so this name is accepted; the
    // run then fails because it does not create the folder.
    dir.write("nofolder.txt", "missing/M048X\ngames/HELLO.COM\n");
    dir.write("nulname.txt", "M048\0X\ngames/HELLO.COM\n"s);
    // With .ROM the name has 308 characters, more than the 255 bytes that common POSIX file
    // systems allow.
    dir.write("longname.txt", "M048" + std::string(300, 'A') + "\ngames/HELLO.COM\n");
    struct Case {
        const char* list;
        std::string line;
    };
    const Case cases[] = {
        {"missing.txt", "cannot read list file missing.txt: No such file or directory"},
        {"folder.txt", "cannot read list file folder.txt: Is a directory"},
        {"bad.txt", "bad.txt:3: not valid UTF-8"},
        {"nofolder.txt",
         "cannot create " + native("missing/M048X.ROM") + ": No such file or directory"},
        {"nulname.txt", "cannot create M048\0X.ROM: Invalid argument"s},
#ifndef _WIN32
        // Nothing was there to delete: the step that failed is the creating.
        {"longname.txt", "cannot create M048" + std::string(300, 'A') + ".ROM: File name too long"},
#endif
    };
    const auto before = dir.snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        expect_failure(rompack({c.list}), c.line);
    }
    EXPECT_EQ(dir.changes_since(before), "");
}

TEST_F(EndToEnd, NeverRemovesAFolderAtTheOutputPath) {
    write_worked_example();
    // The folder holds a file so that losing its contents would show in the snapshot. The message
    // says delete, not create, because something stands at the output path.
    dir.write("M048GAMES.ROM/inside.txt", "kept");
    const auto before = dir.snapshot();
    expect_failure(rompack({"games/list.txt"}), "cannot delete M048GAMES.ROM: Is a directory");
    EXPECT_EQ(dir.changes_since(before), "");
}

TEST_F(EndToEnd, AnOutputFolderThatIsAFileIsAFailure) {
    write_worked_example();
    // HELLO.COM is a valid program here and, in the output path, also stands where a folder should
    // be. The inputs therefore pass, and the first step that can fail is creating the image; the
    // snapshot shows that HELLO.COM survives it.
    dir.write("games/list.txt", "games/HELLO.COM/M048X\nHELLO.COM\n");
    const auto before = dir.snapshot();
    // Windows gives the reason it gives for a missing folder.
#ifdef _WIN32
    const char* reason = "No such file or directory";
#else
    const char* reason = "Not a directory";
#endif
    expect_failure(rompack({"games/list.txt"}),
                   "cannot create " + native("games/HELLO.COM/M048X.ROM") + ": " + reason);
    EXPECT_EQ(dir.changes_since(before), "");
}

}  // namespace
}  // namespace rompack
