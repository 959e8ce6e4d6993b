// rompack end to end on POSIX systems: FIFOs, devices, sockets and links,
// resource limits, and failures injected into the file calls.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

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

TEST_F(EndToEnd, AProgramFileThatCannotBeReadIsAFailure) {
    // A regular file whose first byte cannot be read, even by root.
    dir.write("mem.txt", "M048MEM\n/proc/self/mem\n");
    const auto before = dir.snapshot();
    expect_failure(rompack({"mem.txt"}),
                   "cannot read program file /proc/self/mem: Input/output error");
    EXPECT_EQ(dir.snapshot(), before);
}

}  // namespace
}  // namespace rompack
