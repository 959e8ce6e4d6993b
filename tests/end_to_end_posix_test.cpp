// rompack end to end on POSIX systems: FIFOs, devices, sockets and links,
// resource limits, and failures injected into the file calls.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>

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

// A run of rompack that ends otherwise than with its report, and how.
struct Ending {
    const char* label;
    RunOptions options;
    int exit_status;  // -1: ended by `signal`
    int signal;
    std::string err;  // "" for nothing on standard error
};

// The run ended as `ending` says, and printed nothing on standard output
// where the test captures it.
void expect_ending(const RunResult& result, const Ending& ending) {
    EXPECT_EQ(result.exit_status, ending.exit_status);
    EXPECT_EQ(result.signal, ending.signal);
    EXPECT_EQ(result.err, ending.err.empty() ? "" : "rompack: " + ending.err + "\n");
    if (!ending.options.stdout_path && !ending.options.stdout_closed_pipe) {
        EXPECT_EQ(result.out, "");
    }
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

TEST_F(EndToEnd, ReplacesALinkAtTheOutputPathAndNeverItsTarget) {
    write_worked_example();
    dir.write("target.bin", "must stay");
    fs::create_symlink("target.bin", dir.path() / "M048GAMES.ROM");
    const auto before = dir.snapshot();
    const RunResult result = rompack({"games/list.txt"});
    EXPECT_EQ(result.out, worked_example_report);
    EXPECT_EQ(dir.changes_since(before), "changed M048GAMES.ROM\n");
    EXPECT_FALSE(fs::is_symlink(dir.path() / "M048GAMES.ROM"));
    EXPECT_TRUE(dir.read("M048GAMES.ROM") == worked_example_image());
}

TEST_F(EndToEnd, SizeErrorsLeaveALinkAtTheOutputPathAsItWas) {
    dir.write("list.txt", "M048BIG\nA.BIN\n");
    dir.write("A.BIN", pattern_bytes(64 * 4096, 5));
    dir.write("target.bin", "must stay");
    fs::create_symlink("target.bin", dir.path() / "M048BIG.ROM");
    const auto before = dir.snapshot();
    expect_input_error(rompack({"list.txt"}),
                       "fitting all files results in 260.0 kb, which is more than the 256.0 kb "
                       "allowed");
    EXPECT_EQ(dir.changes_since(before), "");
}

TEST_F(EndToEnd, AFailedRunLeavesTheOldImageAndNoOtherFile) {
    const auto failing = [](const std::string& setting) {
        return testing::preloading_fail_call(setting);
    };
    const auto limited = [](std::vector<int> ignored) {
        RunOptions options;
        options.file_size_limit = 10000;
        options.ignored_signals = std::move(ignored);
        return options;
    };
    // Standard output is looked at (the first stat: here it is a file); the
    // list and its two programs are each opened, looked at once, read with
    // one read and closed; then the image's path is looked at, as standard
    // output is a file, and again to be replaced (the sixth stat), the image
    // created (the fourth open), written with one writev, forced to the disk
    // with one fsync, its size told (the seventh stat) and renamed; it is
    // closed once its folder is forced, and the report follows.
    const Ending cases[] = {
        {"the list cannot be opened", failing("open:1"), 2, 0,
         "cannot read list file games/list.txt: Input/output error"},
        {"the list cannot be read", failing("read:1"), 2, 0,
         "cannot read list file games/list.txt: Input/output error"},
        {"the list cannot be closed", failing("close:1"), 2, 0,
         "cannot read list file games/list.txt: Input/output error"},
        {"a program cannot be looked at", failing("stat:3"), 2, 0,
         "cannot read program file games/HELLO.COM: Input/output error"},
        {"a program cannot be read", failing("read:2:EACCES"), 2, 0,
         "cannot read program file games/HELLO.COM: Permission denied"},
        {"a program cannot be closed", failing("close:3"), 2, 0,
         "cannot read program file games/BIG.BAS: Input/output error"},
        {"the output path cannot be looked at", failing("stat:6"), 2, 0,
         "cannot delete M048GAMES.ROM: Input/output error"},
        {"the image cannot be created", failing("open:4:ENOSPC"), 2, 0,
         "cannot create M048GAMES.ROM: No space left on device"},
        {"write fails", failing("writev:1"), 2, 0,
         "cannot write M048GAMES.ROM: No space left on device"},
        {"forcing to the disk fails", failing("fsync:1"), 2, 0,
         "cannot write M048GAMES.ROM: Input/output error"},
        {"its size cannot be told", failing("stat:7"), 2, 0,
         "cannot write M048GAMES.ROM: Input/output error"},
        {"another program adds to the file", failing("writev:1:grow"), 2, 0,
         "cannot write M048GAMES.ROM: another program changed it while it was written"},
        {"file size limit, SIGXFSZ ignored", limited({SIGXFSZ}), 2, 0,
         "cannot write M048GAMES.ROM: File too large"},
        {"file size limit, SIGXFSZ at its default", limited({}), 2, 0,
         "cannot write M048GAMES.ROM: File too large"},
        {"SIGTERM while writing", failing("writev:1:SIGTERM"), -1, SIGTERM, ""},
        {"SIGINT while writing", failing("writev:1:SIGINT"), -1, SIGINT, ""},
        {"SIGHUP while writing", failing("writev:1:SIGHUP"), -1, SIGHUP, ""},
        {"SIGPIPE while writing", failing("writev:1:SIGPIPE"), -1, SIGPIPE, ""},
        {"the rename fails", failing("rename:1"), 2, 0,
         "cannot delete M048GAMES.ROM: Input/output error"},
    };
    write_worked_example_with_its_image();
    const auto before = dir.snapshot();
    for (const Ending& c : cases) {
        SCOPED_TRACE(c.label);
        expect_ending(rompack_until_it_ends({"games/list.txt"}, c.options), c);
        EXPECT_EQ(dir.changes_since(before), "");
        dir.remove_added_since(before);
    }
    // Without the failure, the same run writes the new image.
    EXPECT_EQ(rompack({"games/list.txt"}).exit_status, 0);
    EXPECT_NE(dir.read("M048GAMES.ROM"), before.at("M048GAMES.ROM").substr(5));
}

TEST_F(EndToEnd, ARenameThatFailsLeavesTheOutputPathAsItWas) {
    // No report: the image is not there. The old step's name is kept:
    // deleting what was there, or creating the image where nothing was.
    const RunOptions options = testing::preloading_fail_call("rename:1");
    for (const bool old_image : {true, false}) {
        SCOPED_TRACE(old_image ? "over an old image" : "where nothing was");
        fs::remove(dir.path() / "M048GAMES.ROM");
        if (old_image) {
            write_worked_example_with_its_image();
        } else {
            write_worked_example();
        }
        const auto before = dir.snapshot();
        expect_failure(rompack({"games/list.txt"}, options),
                       std::string("cannot ") + (old_image ? "delete" : "create") +
                           " M048GAMES.ROM: Input/output error");
        EXPECT_EQ(dir.changes_since(before), "");
    }
}

TEST_F(EndToEnd, TheReportComesOnlyOnceTheImageIsOnTheDisk) {
    // The order of the steps, as the preloaded library sees them. A folder
    // that may be written but not read (a drop box, which root could read
    // anyway: here its open is refused) cannot be forced itself: its whole
    // file system is, through the new image.
    struct Case {
        const char* label;
        std::string failing;
        std::string steps;
    };
    const Case cases[] = {
        {"a folder that can be read", "", "writev\nfsync file\nrename\nfsync folder\nstdout\n"},
        {"a drop box", "openfolder:1:EACCES", "writev\nfsync file\nrename\nsyncfs\nstdout\n"},
        // Under umask 0777 its new files may not be opened again, even by
        // the program that made them: it is forced through the one it wrote.
        {"a drop box whose new files nobody may open",
         "openfolder:1:EACCES,open:5:EACCES,open:6:EACCES",
         "writev\nfsync file\nrename\nsyncfs\nstdout\n"},
    };
    write_worked_example();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(dir.path() / "trace.txt");
        const RunOptions options =
            testing::preloading_fail_call(c.failing, (dir.path() / "trace.txt").string());
        EXPECT_EQ(rompack({"games/list.txt"}, options).out, worked_example_report);
        EXPECT_EQ(dir.read("trace.txt"), c.steps);
    }
}

TEST_F(EndToEnd, AReportThatCannotBeWrittenComesAfterTheNewImage) {
    // Once the image is in place it stays: the run says why the report is
    // missing, or ends by the signal of a closed pipe.
    const auto to_a_closed_pipe = [](std::vector<int> ignored) {
        RunOptions options;
        options.stdout_closed_pipe = true;
        options.ignored_signals = std::move(ignored);
        return options;
    };
    RunOptions to_a_full_disk;
    to_a_full_disk.stdout_path = "/dev/full";
    // The image is forced to the disk with the first fsync, its folder with the second.
    const RunOptions folder_not_forced = testing::preloading_fail_call("fsync:2");
    const RunOptions folder_not_opened = testing::preloading_fail_call("openfolder:1");
    const RunOptions drop_box_not_forced =
        testing::preloading_fail_call("openfolder:1:EACCES,syncfs:1");
    const std::string not_forced = "cannot force the folder of M048GAMES.ROM to the disk: ";
    const Ending cases[] = {
        {"report to a closed pipe", to_a_closed_pipe({}), -1, SIGPIPE, ""},
        {"report to a closed pipe, SIGPIPE ignored", to_a_closed_pipe({SIGPIPE}), 2, 0,
         "cannot write to standard output: Broken pipe"},
        {"report to a full disk", to_a_full_disk, 2, 0,
         "cannot write to standard output: No space left on device"},
        {"the folder cannot be forced to the disk", folder_not_forced, 2, 0,
         not_forced + "Input/output error"},
        {"the folder cannot be opened", folder_not_opened, 2, 0, not_forced + "Input/output error"},
        {"a drop box whose file system cannot be forced", drop_box_not_forced, 2, 0,
         not_forced + "Input/output error"},
        {"the folder cannot be closed", testing::preloading_fail_call("close:4"), 2, 0,
         not_forced + "Input/output error"},
        {"the image cannot be closed", testing::preloading_fail_call("close:5"), 2, 0,
         "cannot close M048GAMES.ROM: Input/output error"},
    };
    for (const Ending& c : cases) {
        SCOPED_TRACE(c.label);
        write_worked_example_with_its_image();
        const auto before = dir.snapshot();
        expect_ending(rompack_until_it_ends({"games/list.txt"}, c.options), c);
        // The whole new image, with the new HELLO.COM placed after BIG.BAS.
        EXPECT_EQ(dir.changes_since(before), "changed M048GAMES.ROM\n");
        const std::string image = dir.read("M048GAMES.ROM");
        EXPECT_EQ(image.size(), 262144u);
        EXPECT_EQ(image.substr(20480, 300), pattern_bytes(300, 9));
    }
}

TEST_F(EndToEnd, ASignalThatIsIgnoredStaysIgnored) {
    // As under nohup: a hang-up while the image is written changes nothing.
    write_worked_example();
    RunOptions options = testing::preloading_fail_call("writev:1:SIGHUP");
    options.ignored_signals = {SIGHUP};
    EXPECT_EQ(rompack({"games/list.txt"}, options).out, worked_example_report);
    EXPECT_TRUE(dir.read("M048GAMES.ROM") == worked_example_image());
}

TEST_F(EndToEnd, TheImageGetsThePermissionsOfANewFile) {
    write_worked_example();
    dir.write("M048GAMES.ROM", "old");
    fs::permissions(dir.path() / "M048GAMES.ROM", fs::perms::owner_read);
    const mode_t before = umask(027);
    const RunResult result = rompack({"games/list.txt"});
    umask(before);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(fs::status(dir.path() / "M048GAMES.ROM").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(EndToEnd, MemoryIsBoundedByTheImageAndTheListWhateverTheInput) {
    // Program files larger than an image are judged by their size and never
    // read, and the entries after them are still checked in order; a list
    // is read to a byte past 16 MiB at most. Under a small address-space
    // limit, reading any of these whole would run out of memory.
    dir.write("BIG.BIN", "");
    fs::resize_file(dir.path() / "BIG.BIN", (std::uintmax_t{1} << 32) + 1);  // past 32 bits
    dir.write("HUGE.BIN", "");
    fs::resize_file(dir.path() / "HUGE.BIN", std::uintmax_t{30} << 30);
    dir.write("A.COM", pattern_bytes(300, 1));
    dir.write("long.txt", "");
    fs::resize_file(dir.path() / "long.txt", (16u << 20) + 1);
    dir.write("list.txt", "");
    const auto names = [&] {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            found.insert(entry.path().filename().string());
        }
        std::string text;
        for (const std::string& name : found) {
            text += name + " ";
        }
        return text;
    };
    struct Case {
        const char* label;
        std::string list;  // written to list.txt unless empty
        std::vector<std::string> args;
        std::optional<std::string> endless_input;
        int exit_status;
        std::string out;
        std::string err;
    };
    const std::string too_large =
        "cannot read list file %: it is larger than 16 MiB (16777216 bytes)";
    const auto list_too_large = [&](const std::string& list) {
        std::string line = too_large;
        return "rompack: " + line.replace(line.find('%'), 1, list) + "\n";
    };
    const Case cases[] = {
        {"a sparse file of 4 GiB",
         "M048BIG\nA.COM\nBIG.BIN\n",
         {"list.txt"},
         {},
         1,
         "fitting all files results in 4194312.0 kb, which is more than the 256.0 kb allowed\n",
         ""},
        {"a sparse file of 30 GiB first",
         "M049BIG\nHUGE.BIN\nA.COM\n",
         {"list.txt"},
         {},
         1,
         "fitting all files results in 31457288.0 kb, which is more than the 512.0 kb allowed\n",
         ""},
        {"a missing file after it",
         "M048BIG\nHUGE.BIN\nNOWHERE.COM\n",
         {"list.txt"},
         {},
         1,
         "NOWHERE.COM does not exist or is not a file\n",
         ""},
        {"a name too long after it",
         "M048BIG\nHUGE.BIN\nLONGNAME1.COM\n",
         {"list.txt"},
         {},
         1,
         "stem 'LONGNAME1' of 'LONGNAME1.COM' is longer than 8 characters\n",
         ""},
        {"a list of 16 MiB and a byte", "", {"long.txt"}, {}, 2, "", list_too_large("long.txt")},
        {"a list that never ends", "", {"/dev/zero"}, {}, 2, "", list_too_large("/dev/zero")},
        {"an endless pipe", "", {"/dev/stdin"}, "A.COM\n", 2, "", list_too_large("/dev/stdin")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.list.empty()) {
            dir.write("list.txt", c.list);
        }
        RunOptions options;
        options.stdin_repeated = c.endless_input;
        if (!testing::under_address_sanitizer) {
            // AddressSanitizer reserves more address space than this allows.
            options.address_space_limit = 256ull << 20;
        }
        const RunResult result = rompack(c.args, options);
        EXPECT_EQ(result.exit_status, c.exit_status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        // By name only: a snapshot would read the sparse files whole.
        EXPECT_EQ(names(), "A.COM BIG.BIN HUGE.BIN list.txt long.txt ");
    }
}

TEST_F(EndToEnd, AProgramFileThatCannotBeReadIsAFailure) {
    // A regular file whose first byte cannot be read, even by root.
    dir.write("mem.txt", "M048MEM\n/proc/self/mem\n");
    const auto before = dir.snapshot();
    expect_failure(rompack({"mem.txt"}),
                   "cannot read program file /proc/self/mem: Input/output error");
    EXPECT_EQ(dir.changes_since(before), "");
}

}  // namespace
}  // namespace rompack
