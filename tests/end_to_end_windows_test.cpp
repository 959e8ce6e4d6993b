// rompack end to end on Windows: device names, names the file system
// rejects, read-only files and folders whose names are not ASCII.
#include <filesystem>

#include "support/end_to_end.h"

namespace rompack {
namespace {

namespace fs = std::filesystem;
using testing::EndToEnd;
using testing::pattern_bytes;
using testing::RunResult;

TEST_F(EndToEnd, DeviceNamesAndRejectedNamesAreNotFiles) {
    dir.write("A.COM", "a");
    for (const std::string entry : {"CON", "NUL", "nul.txt", "COM1", "AUX.COM", "LPT9", "CONIN$",
                                    "sub\\PRN.BIN", "A<B.COM", "A|B", "A\"B", "A?B", "A*B"}) {
        dir.write("list.txt", "M048\nA.COM\n" + entry + "\n");
        expect_input_error(rompack({"list.txt"}), entry + " does not exist or is not a file",
                           entry);
    }
    EXPECT_FALSE(dir.exists("M048.ROM"));
}

TEST_F(EndToEnd, TrailingDotsAreDroppedAsWindowsOpensPaths) {
    // Windows opens "PROG." as "PROG", in a folder's name too: that is how a
    // Windows user reaches such a file. The names are stored as written.
    dir.write("PROG", "prog");
    dir.write("sub/A.COM", "a");
    dir.write("list.txt", "M048DOT\nPROG.\nsub.\\A.COM\nPROG. .\n");
    const RunResult result = rompack({"list.txt"});
    EXPECT_EQ(result.exit_status, 0) << result.out;
    const std::string image = dir.read("M048DOT.ROM");
    ASSERT_EQ(image.size(), 262144u);
    // A.COM, the shortest, is placed last: PROG., PROG. ., A.COM.
    EXPECT_EQ(image.substr(0, 4), "prog");
    EXPECT_EQ(image.substr(4096, 4), "prog");
    EXPECT_EQ(image.substr(8192, 1), "a");
    EXPECT_EQ(image.substr(262144 - 512 + 1, 11), "P\xD2OG   \xA0\xA0  ");
}

TEST_F(EndToEnd, AReadOnlyFileAtTheOutputPathIsAFailure) {
    write_worked_example();
    dir.write("M048GAMES.ROM", "read-only");
    fs::permissions(dir.path() / "M048GAMES.ROM", fs::perms::owner_write, fs::perm_options::remove);
    const auto before = dir.snapshot();
    expect_failure(rompack({"games/list.txt"}), "cannot delete M048GAMES.ROM: Permission denied");
    EXPECT_EQ(dir.changes_since(before), "");
    fs::permissions(dir.path() / "M048GAMES.ROM", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(EndToEnd, FoldersWithNamesOutsideAsciiWork) {
    // The list's path reaches the program in UTF-16 and the files through the
    // wide-character API; the messages are UTF-8 bytes.
    const std::string folder = "J\xc3\xb6rg/roms";
    dir.write(folder + "/list.txt", "J\xc3\xb6rg/M048GAMES\nHELLO.COM\nBIG.BAS\n");
    dir.write(folder + "/HELLO.COM", pattern_bytes(300, 1));
    dir.write(folder + "/BIG.BAS", pattern_bytes(20000, 2));
    const RunResult result = rompack({folder + "/list.txt"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out,
              "'J\xc3\xb6rg\\M048GAMES.ROM' has successfully been created, containing 2 programs.\n"
              "There are 57/64 blocks of 4096 bytes still unused. (= 228 kiByte)\n");
    EXPECT_TRUE(dir.read("J\xc3\xb6rg/M048GAMES.ROM") == testing::worked_example_image());

    dir.write(folder + "/list.txt", "M048\n");
    expect_input_error(rompack({folder + "/list.txt"}),
                       "no input files were specified in J\xc3\xb6rg\\roms\\list.txt");
}

}  // namespace
}  // namespace rompack
