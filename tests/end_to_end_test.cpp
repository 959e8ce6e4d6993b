// Runs the built rompack in a temporary folder and checks what it prints, its
// exit status and every file it leaves there.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace rompack {
namespace {

using namespace std::string_literals;

namespace fs = std::filesystem;
using testing::pattern_bytes;
using testing::RunOptions;
using testing::RunResult;
using testing::TempDir;

const std::string worked_example_report =
    "'M048GAMES.ROM' has successfully been created, containing 2 programs.\n"
    "There are 57/64 blocks of 4096 bytes still unused. (= 228 kiByte)\n";

class EndToEnd : public ::testing::Test {
  protected:
    TempDir dir;

    RunResult rompack(const std::vector<std::string>& args, RunOptions options = {}) const {
        options.cwd = dir.path();
        RunResult result = testing::run_binary(ROMPACK_BINARY, args, options);
        EXPECT_FALSE(result.timed_out) << "rompack did not finish";
        EXPECT_EQ(result.signal, 0) << "rompack ended by a signal; stderr: " << result.err;
        return result;
    }

    // The worked example: games/list.txt naming HELLO.COM (300 bytes) and BIG.BAS (20000).
    void write_worked_example() const {
        dir.write("games/list.txt", "M048GAMES\nHELLO.COM\nBIG.BAS\n");
        dir.write("games/HELLO.COM", pattern_bytes(300, 1));
        dir.write("games/BIG.BAS", pattern_bytes(20000, 2));
    }

    // An input error: exactly the message on stdout, nothing on stderr, status 1.
    void expect_input_error(const RunResult& result, const std::string& message,
                            const std::string& label = "") const {
        EXPECT_EQ(result.exit_status, 1) << label;
        EXPECT_EQ(result.out, message + "\n") << label;
        EXPECT_EQ(result.err, "") << label;
    }

    // A failure of the system: nothing on stdout, the line on stderr, status 2.
    void expect_failure(const RunResult& result, const std::string& line) const {
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "rompack: " + line + "\n");
    }
};

std::string worked_example_image() {
    std::string image = pattern_bytes(20000, 2) + std::string(480, '\0') + pattern_bytes(300, 1) +
                        std::string(3796, '\0');
    image.resize(262144 - 512, '\0');
    image +=
        "\x00\x42\xC9\x47\x20\x20\x20\x20\xA0\xC2\x41\x53\x01\x00\x00\x1D"
        "\x00\x48\xC5\x4C\x4C\x4F\x20\x20\xA0\xC3\x4F\x4D\x00\xA0\x00\x03"s;
    image.resize(262144, '\xE5');
    return image;
}

TEST_F(EndToEnd, PacksTheWorkedExample) {
    write_worked_example();
    const auto before = dir.snapshot();
    const RunResult result = rompack({"games/list.txt"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, worked_example_report);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(dir.read("M048GAMES.ROM") == worked_example_image()) << "image differs";
    auto after = dir.snapshot();
    after.erase("M048GAMES.ROM");
    EXPECT_EQ(after, before);
}

TEST_F(EndToEnd, PrintsUsageAndTouchesNothingForAWrongArgumentCount) {
    write_worked_example();
    const auto before = dir.snapshot();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"games/list.txt", "games/list.txt"}}) {
        const RunResult result = rompack(args);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.out, std::string("Usage: ") + ROMPACK_BINARY + " [input_file_list]\n");
        EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(dir.snapshot(), before);
}

TEST_F(EndToEnd, ListErrorsPrintTheirMessageAndLeaveEverythingAsItWas) {
    dir.write("g/A.COM", "a");
    dir.write("g/B.COM", "b");
    dir.write("M048GAMES.ROM", "an old image, kept when the list is wrong");
    std::string thirty_three = "M048GAMES\n";
    for (int k = 0; k < 33; ++k) {
        thirty_three += "A.COM\n";
    }
    struct Case {
        const char* label;
        std::string list;
        std::string message;
    };
    const Case cases[] = {
        {"empty", "", "output file missing in g/list.txt"},
        {"blank lines only", "\n \t\r\n\xc2\xa0\n", "output file missing in g/list.txt"},
        {"output line alone", "M048GAMES\n\n", "no input files were specified in g/list.txt"},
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
         "entries of g/list.txt are not unique"},
        {"long stem", "M048GAMES\nA.COM\nLONGNAME1.COM\n",
         "stem 'LONGNAME1' of 'LONGNAME1.COM' is longer than 8 characters"},
        {"long extension", "M048GAMES\nA.COMX\n",
         "extension 'COMX' of 'A.COMX' is longer than 3 characters"},
        {"non-ASCII", "M048GAMES\nJ\xc3\xb6rg.COM\n",
         "only the first 128 ascii characters are allowed, 'J\xc3\xb6rg.COM' contains forbidden "
         "ones"},
        {"missing file", "M048GAMES\nA.COM\nC.COM\nB.COM\n",
         "g/C.COM does not exist or is not a file"},
        {"a folder", "M048GAMES\n.\n", "g does not exist or is not a file"},
        {"NUL in a name", "M048GAMES\nA.COM\nA\0X.COM\n"s,
         "g/A\0X.COM does not exist or is not a file"s},
    };
    const auto before = dir.snapshot();
    for (const Case& c : cases) {
        dir.write("g/list.txt", c.list);
        expect_input_error(rompack({"g/list.txt"}), c.message, c.label);
        auto after = dir.snapshot();
        after.erase("g/list.txt");
        EXPECT_EQ(after, before) << c.label;
    }
}

TEST_F(EndToEnd, ShowsTheListPathNormalized) {
    dir.write("games/list.txt", "M048\n");
    expect_input_error(rompack({"./games//list.txt"}),
                       "no input files were specified in games/list.txt");
}

TEST_F(EndToEnd, TurnsAwayEverythingThatIsNotARegularFileWithoutBlocking) {
    dir.write("A.COM", "a");
    fs::create_directory(dir.path() / "FOLDER");
    ASSERT_EQ(mkfifo((dir.path() / "PIPE").c_str(), 0600), 0);
    fs::create_symlink("PIPE", dir.path() / "LPIPE");
    fs::create_symlink("NOWHERE", dir.path() / "DANGLING");
    fs::create_symlink("/dev/zero", dir.path() / "ZERO");
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = (dir.path() / "SOCK").string();
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string too_long_for_the_file_system = std::string(300, 'N') + "/X.COM";
    for (const std::string& entry :
         {"FOLDER"s, "PIPE"s, "LPIPE"s, "DANGLING"s, "ZERO"s, "/dev/zero"s, "/dev/null"s, "SOCK"s,
          "A.COM/B.COM"s, "NOWHERE/X.COM"s, too_long_for_the_file_system}) {
        dir.write("list.txt", "M048\nA.COM\n" + entry + "\n");
        expect_input_error(rompack({"list.txt"}), entry + " does not exist or is not a file",
                           entry);
    }
    close(sock);
    EXPECT_FALSE(dir.exists("M048.ROM"));
}

TEST_F(EndToEnd, ReportsAFullImageAndCountsM049BlocksOutOf128) {
    // Two files of 63 and one block; the second's fill of 512 bytes holds the directory.
    dir.write("list.txt", "M048FULL\nA.BIN\nB.BIN\n");
    dir.write("A.BIN", pattern_bytes(63 * 4096 - 1, 3));
    dir.write("B.BIN", pattern_bytes(4096 - 512, 4));
    RunResult result = rompack({"list.txt"});
    EXPECT_EQ(result.out,
              "'M048FULL.ROM' has successfully been created, containing 2 programs.\n"
              "There are 0/64 blocks of 4096 bytes still unused. (= 0 kiByte)\n");
    EXPECT_EQ(dir.read("M048FULL.ROM").size(), 262144u);

    dir.write("one/list.txt", "M049-ONE.ROM\nX\n");
    dir.write("one/X", "");
    result = rompack({"one/list.txt"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out,
              "'M049-ONE.ROM' has successfully been created, containing 1 programs.\n"
              "There are 126/128 blocks of 4096 bytes still unused. (= 504 kiByte)\n");
    const std::string image = dir.read("M049-ONE.ROM");
    ASSERT_EQ(image.size(), 524288u);
    // A name without an extension: bytes 9 to 11 are A0 20 20.
    EXPECT_EQ(image.substr(524288 - 1024, 16),
              "\x00\x58\xA0\x20\x20\x20\x20\x20\xA0\xA0\x20\x20\x00\x00\x00\x00"s);
    EXPECT_EQ(image.substr(524288 - 1008), std::string(1008, '\xE5'));
}

TEST_F(EndToEnd, SizeErrorsLeaveTheOutputInItsState) {
    dir.write("list.txt", "M048BIG\nA.BIN\n");
    dir.write("A.BIN", pattern_bytes(64 * 4096, 5));
    dir.write("M048BIG.ROM", "old");
    expect_input_error(rompack({"list.txt"}),
                       "fitting all files results in 260.0 kb, which is more than the 256.0 kb "
                       "allowed");
    EXPECT_EQ(dir.read("M048BIG.ROM"), pattern_bytes(64 * 4096, 5) + std::string(4096, '\0'));

    dir.write("list.txt", "M048FULL\nA.BIN\nB.BIN\n");
    dir.write("A.BIN", pattern_bytes(63 * 4096 - 1, 3));
    dir.write("B.BIN", pattern_bytes(4096 - 511, 4));
    expect_input_error(rompack({"list.txt"}), "cannot fit directory :/");
    const std::string image = dir.read("M048FULL.ROM");
    ASSERT_EQ(image.size(), 262144u);
    EXPECT_EQ(image.substr(63 * 4096, 4096 - 511), pattern_bytes(4096 - 511, 4));
    EXPECT_EQ(image.substr(262144 - 511), std::string(511, '\0'));
}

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
}

TEST_F(EndToEnd, ReplacesALinkAtTheOutputPathAndNeverItsTarget) {
    write_worked_example();
    dir.write("target.bin", "must stay");
    fs::create_symlink("target.bin", dir.path() / "M048GAMES.ROM");
    const RunResult result = rompack({"games/list.txt"});
    EXPECT_EQ(result.out, worked_example_report);
    EXPECT_EQ(dir.read("target.bin"), "must stay");
    EXPECT_FALSE(fs::is_symlink(dir.path() / "M048GAMES.ROM"));
    EXPECT_TRUE(dir.read("M048GAMES.ROM") == worked_example_image());
}

TEST_F(EndToEnd, FailuresOfTheSystemGoToStandardErrorWithStatusTwo) {
    write_worked_example();
    fs::create_directory(dir.path() / "folder.txt");
    dir.write("bad.txt", "M048\nA.COM\nJ\xf6rg.COM\n");
    dir.write("mem.txt", "M048MEM\n/proc/self/mem\n");
    dir.write("nofolder.txt", "missing/M048X\ngames/HELLO.COM\n");
    dir.write("nul.txt", "M048\0X\ngames/HELLO.COM\n"s);
    struct Case {
        const char* list;
        std::string line;
    };
    const Case cases[] = {
        {"missing.txt", "cannot read list file missing.txt: No such file or directory"},
        {"folder.txt", "cannot read list file folder.txt: Is a directory"},
        {"bad.txt", "bad.txt:3: not valid UTF-8"},
        {"mem.txt", "cannot read program file /proc/self/mem: Input/output error"},
        {"nofolder.txt", "cannot create missing/M048X.ROM: No such file or directory"},
        {"nul.txt", "cannot delete M048\0X.ROM: Invalid argument"s},
    };
    const auto before = dir.snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        expect_failure(rompack({c.list}), c.line);
    }
    EXPECT_EQ(dir.snapshot(), before);
}

TEST_F(EndToEnd, NeverRemovesAFolderAtTheOutputPath) {
    write_worked_example();
    dir.write("M048GAMES.ROM/inside.txt", "kept");
    expect_failure(rompack({"games/list.txt"}), "cannot delete M048GAMES.ROM: Is a directory");
    EXPECT_EQ(dir.read("M048GAMES.ROM/inside.txt"), "kept");
}

TEST_F(EndToEnd, WriteFailuresAreReportedWithoutAReport) {
    // The file area of the worked example is 24576 bytes: a limit below it
    // stops the first write, one above it the fill up to the image's size.
    for (const unsigned long long limit : {10000ull, 100000ull}) {
        SCOPED_TRACE(limit);
        write_worked_example();
        const auto before = dir.snapshot();
        RunOptions options;
        options.file_size_limit = limit;
        expect_failure(rompack({"games/list.txt"}, options),
                       "cannot write M048GAMES.ROM: File too large");
        EXPECT_EQ(fs::file_size(dir.path() / "M048GAMES.ROM"), limit);
        auto after = dir.snapshot();
        after.erase("M048GAMES.ROM");
        EXPECT_EQ(after, before);
        fs::remove(dir.path() / "M048GAMES.ROM");
    }
}

TEST_F(EndToEnd, AFailureAtEachWritingStepLeavesThatStepsStateAndNoReport) {
    struct Step {
        const char* label;
        const char* fail;
        const char* line;
        std::uintmax_t size_left;
    };
    // The worked example writes its file area, its fill and its directory with
    // one writev each, and cuts once.
    const Step steps[] = {
        {"file area", "writev:1", "cannot write M048GAMES.ROM: No space left on device", 0},
        {"fill", "writev:2", "cannot write M048GAMES.ROM: No space left on device", 24576},
        {"cut", "ftruncate:1", "cannot cut M048GAMES.ROM: Input/output error", 262144},
        {"directory", "writev:3", "cannot write M048GAMES.ROM: No space left on device",
         262144 - 512},
    };
    write_worked_example();
    const auto before = dir.snapshot();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        RunOptions options;
        options.environment = {std::string("LD_PRELOAD=") + FAIL_CALL_LIBRARY,
                               std::string("ROMPACK_TEST_FAIL=") + step.fail,
                               "ASAN_OPTIONS=verify_asan_link_order=0"};
        expect_failure(rompack({"games/list.txt"}, options), step.line);
        EXPECT_EQ(fs::file_size(dir.path() / "M048GAMES.ROM"), step.size_left);
        auto after = dir.snapshot();
        after.erase("M048GAMES.ROM");
        EXPECT_EQ(after, before);
    }
}

TEST_F(EndToEnd, AnOutputFolderThatIsAFileIsAFailure) {
    write_worked_example();
    dir.write("games/list.txt", "games/HELLO.COM/M048X\nHELLO.COM\n");
    const auto before = dir.snapshot();
    expect_failure(rompack({"games/list.txt"}),
                   "cannot create games/HELLO.COM/M048X.ROM: Not a directory");
    EXPECT_EQ(dir.snapshot(), before);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
constexpr bool address_sanitizer = __has_feature(address_sanitizer);
#else
constexpr bool address_sanitizer = false;
#endif

TEST_F(EndToEnd, AFileLargerThanMemoryIsAFailureNotACrash) {
    if (address_sanitizer) {
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
    }
    // A sparse file of just over 4 GiB: the size must not wrap to 32 bits.
    dir.write("list.txt", "M048BIG\nBIG.BIN\n");
    dir.write("BIG.BIN", "");
    fs::resize_file(dir.path() / "BIG.BIN", (std::uintmax_t{1} << 32) + 1);
    RunOptions options;
    options.address_space_limit = 1ull << 30;
    expect_failure(rompack({"list.txt"}, options),
                   "cannot read program file BIG.BIN: Cannot allocate memory");
    EXPECT_FALSE(dir.exists("M048BIG.ROM"));
}

TEST_F(EndToEnd, AReportThatCannotBeWrittenIsAFailure) {
    write_worked_example();
    RunOptions options;
    options.stdout_path = "/dev/full";
    const RunResult result = rompack({"games/list.txt"}, options);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err, "rompack: cannot write to standard output: No space left on device\n");
}

}  // namespace
}  // namespace rompack
