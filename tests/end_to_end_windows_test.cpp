// rompack and romdir end to end on Windows: device names, names the file
// system rejects, read-only files, folders whose names are not ASCII, shares,
// long paths and a folder link at the output path.
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "files/reason.h"
#include "platform/file_calls.h"
#include "support/end_to_end.h"

namespace rompack {
namespace {

namespace fs = std::filesystem;
using testing::EndToEnd;
using testing::pattern_bytes;
using testing::RunResult;

// A share of its own for a test, removed with what it holds at the end: under
// wine a folder that wine serves as \\romtest\<name> (it reads
// \\server\share through dosdevices\unc\server\share in its prefix); on
// Windows the drive's administrative share \\localhost\C$.
class TestShare {
  public:
    TestShare() {
        const std::string name = "share" + std::to_string(std::random_device()());
        using UnixName = char*(CDECL*)(LPCWSTR);
        const auto unix_name = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        if (unix_name != nullptr) {
            // "/prefix/dosdevices/c:/" is where wine keeps C:\; its shares are beside.
            char* drive_c = unix_name(L"C:\\");
            std::string dosdevices = drive_c;
            HeapFree(GetProcessHeap(), 0, drive_c);
            dosdevices = fs::path(dosdevices).parent_path().parent_path().string();
            for (char& c : dosdevices) {
                c = c == '/' ? '\\' : c;
            }
            folder_ = fs::path("Z:" + dosdevices) / "unc" / "romtest" / name;
            unc_ = "\\\\romtest\\" + name;
        } else {
            const std::string temporary = fs::temp_directory_path().string();
            folder_ = fs::path(temporary) / name;
            unc_ = "\\\\localhost\\" + temporary.substr(0, 1) + "$" + temporary.substr(2) + "\\" +
                   name;
        }
        fs::create_directories(folder_);
    }
    TestShare(const TestShare&) = delete;
    TestShare& operator=(const TestShare&) = delete;
    ~TestShare() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Writes `bytes` to the file `relative` on the share, creating its folders.
    void write(const std::string& relative, std::string_view bytes) const {
        const fs::path file = folder_ / relative;
        fs::create_directories(file.parent_path());
        std::FILE* out = _wfopen(file.c_str(), L"wb");
        ASSERT_NE(out, nullptr) << file;
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    std::string read(const std::string& relative) const {
        return testing::read_whole_file(folder_ / relative);
    }
    // The share's root, such as \\romtest\share123.
    const std::string& unc() const { return unc_; }

  private:
    fs::path folder_;
    std::string unc_;
};

RunResult romdir_in(const fs::path& cwd, const std::vector<std::string>& args) {
    return testing::run_in(cwd, ROMDIR_BINARY, args);
}

TEST_F(EndToEnd, DeviceNamesAndRejectedNamesAreNotFiles) {
    dir.write("A.COM", "a");
    // Device paths too: a pipe, the system's own objects; nothing is opened.
    for (const std::string entry :
         {"CON", "NUL", "nul.txt", "COM1", "AUX.COM", "LPT9", "CONIN$", "sub\\PRN.BIN", "A<B.COM",
          "A|B", "A\"B", "A?B", "A*B", R"(\\.\pipe\X.COM)", R"(\\.\GLOBALROOT\Device\Null)",
          R"(\\?\GLOBALROOT\Device\Null)", R"(\\.\COM1)",
          // Judged once ".." is applied, as Windows applies it: past the drive.
          R"(\\.\C:\..\pipe\X.COM)", R"(\\.\C:\..\GLOBALROOT\Device\Null)",
          R"(\\.\C:\sub\..\..\COM1)", "COM1:", "COM1:.COM", "NUL.", R"(\??\GLOBALROOT\Device\Null)",
          // Raw volumes: the drive itself, not a folder on it.
          R"(\\.\C:)", R"(\\?\C:)"}) {
        dir.write("list.txt", "M048\nA.COM\n" + entry + "\n");
        expect_input_error(rompack({"list.txt"}), entry + " does not exist or is not a file",
                           entry);
    }
    EXPECT_FALSE(dir.exists("M048.ROM"));
}

TEST_F(EndToEnd, OperandsThatNameADeviceAreNotOpened) {
    // A serial port or the console would be waited on without end.
    // In every spelling that Windows resolves to a device: a colon, trailing
    // dots and spaces, an extension, any case; and the NT namespace itself.
    const std::string reason = ": it names a device, not a file\n";
    write_worked_example();
    ASSERT_EQ(rompack({"games/list.txt"}).exit_status, 0);
    for (const std::string operand :
         {"COM1.COM", "aux.com", "CON", R"(\\.\COM1)", R"(\\.\C:\..\GLOBALROOT\Device\Null)",
          "COM1:", "AUX:", "COM1:.COM", "nul:.rom", "NUL:", "CON:", "NUL.", "NUL. ", "Con .txt",
          "sub\\COM1:", R"(\??\GLOBALROOT\Device\Null)", R"(\??\C:\games\list.txt)",
          R"(\\?\GLOBALROOT\Device\Null)"}) {
        SCOPED_TRACE(operand);
        const RunResult packed = rompack({operand});
        EXPECT_EQ(packed.exit_status, 2);
        EXPECT_EQ(packed.err, "rompack: cannot read list file " + operand + reason);
        const RunResult listed = romdir_in(dir.path(), {operand});
        EXPECT_EQ(listed.exit_status, 2);
        EXPECT_EQ(listed.err, "romdir: " + operand + reason);
        const RunResult compared = romdir_in(dir.path(), {"-c", operand, "M048GAMES.ROM"});
        EXPECT_EQ(compared.exit_status, 2);
        EXPECT_EQ(compared.err, "romdir: cannot read list file " + operand + reason);
        const RunResult diffed = romdir_in(dir.path(), {"--diff", operand, "M048GAMES.ROM"});
        EXPECT_EQ(diffed.exit_status, 2);
        EXPECT_EQ(diffed.err, "romdir: " + operand + reason);
    }
}

TEST_F(EndToEnd, NulAndABrokenPipeAreNoConsole) {
    // NUL is a character device, not a console: a program's bytes go there.
    write_worked_example();
    ASSERT_EQ(rompack({"games/list.txt"}).exit_status, 0);
    testing::RunOptions to_nul;
    to_nul.stdout_path = "NUL";
    const RunResult printed = testing::run_in(dir.path(), ROMDIR_BINARY,
                                              {"--print", "HELLO.COM", "M048GAMES.ROM"}, to_nul);
    EXPECT_EQ(printed.exit_status, 0) << printed.err;
    EXPECT_EQ(printed.err, "");
    // A pipe whose reader has gone is a broken pipe, as on Linux.
    testing::RunOptions to_a_closed_pipe;
    to_a_closed_pipe.stdout_closed_pipe = true;
    const RunResult broken =
        testing::run_in(dir.path(), ROMDIR_BINARY, {"M048GAMES.ROM"}, to_a_closed_pipe);
    EXPECT_EQ(broken.exit_status, 2);
    EXPECT_EQ(broken.err, "romdir: cannot write to standard output: Broken pipe\n");
}

TEST_F(EndToEnd, AnExtractFolderWindowsCannotHoldIsRefusedBeforeAnythingIsMade) {
    // "OUT:evil" would be a stream of OUT; nothing is made, with --force too.
    write_worked_example();
    ASSERT_EQ(rompack({"games/list.txt"}).exit_status, 0);
    const auto before = dir.snapshot();
    for (const bool force : {false, true}) {
        std::vector<std::string> args{"--extract", "OUT:evil", "M048GAMES.ROM"};
        if (force) {
            args.push_back("--force");
        }
        const RunResult result = romdir_in(dir.path(), args);
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.err,
                  "romdir: cannot create OUT:evil: Windows cannot hold such a name (a device name "
                  "such as CON, a control character, or one of < > : \" | ? * after the drive)\n");
        EXPECT_NE(result.out.find("nothing extracted: the folder OUT:evil could not be made"),
                  std::string::npos)
            << result.out;
        EXPECT_EQ(dir.changes_since(before), "");
    }
    // Trailing dots and spaces, which Windows would drop from the folder it
    // makes, and the names joined below it would then lead nowhere: refused
    // before anything is made, a folder above it too.
    for (const std::string folder :
         {"OUT ", "OUT..", "OUT. ", "OUT...", "OUT \\sub", "A\\OUT.\\B"}) {
        SCOPED_TRACE(folder);
        const RunResult result = romdir_in(dir.path(), {"--extract", folder, "M048GAMES.ROM"});
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_NE(result.err.find(": Windows cannot hold such a name (a folder's name that ends in "
                                  "a dot or a space, which Windows drops)\n"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(dir.changes_since(before), "");
    }
}

TEST_F(EndToEnd, NamesBelowAVerbatimFolderAreTheNamesWindowsOpens) {
    // Below "\\?\" the system drops no trailing dot or space: the file gets
    // the name it gets below a plain folder, which ordinary paths open.
    Bytes image = testing::build_image_of_names({"A.COM", "B.COM", "C.COM"});
    // A stem of "A." and one of "B ." with no extension: the names "A." and "B .".
    testing::rename_entry(image, 0, "A.", "");
    testing::rename_entry(image, 1, "B .", "");
    dir.write("M048TRAIL.ROM", std::string(image.begin(), image.end()));
    const std::string verbatim = "\\\\?\\" + (dir.path() / "OUT").string();
    const RunResult result = romdir_in(dir.path(), {"--extract", verbatim, "M048TRAIL.ROM"});
    EXPECT_NE(result.out.find("wrote " + verbatim + "\\A, "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("wrote " + verbatim + "\\B, "), std::string::npos) << result.out;
    EXPECT_TRUE(dir.exists("OUT/A"));
    EXPECT_TRUE(dir.exists("OUT/B"));
    EXPECT_TRUE(dir.exists("OUT/C.COM"));
}

TEST(WindowsErrors, AnErrorWithoutAnErrnoValueKeepsTheSystemsOwnWords) {
    // No errno value stands for a semaphore's timeout: the system's words and code.
    const std::string reason = reason_of(-static_cast<int>(ERROR_SEM_TIMEOUT));
    EXPECT_TRUE(reason.ends_with(" (Windows error 121)")) << reason;
    EXPECT_EQ(reason.find("Input/output error"), std::string::npos) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
}

TEST_F(EndToEnd, AnArgumentThatHoldsAnUnpairedSurrogateIsRefused) {
    // Made UTF-8, the argument X<U+D800>.txt would be X<U+FFFD>.txt, another
    // list, which is there: nothing of it is read.
    dir.write("X\xEF\xBF\xBD.txt", "M048X\nA.COM\n");
    dir.write("A.COM", "a");
    const std::string lone = "X\xED\xA0\x80.txt";  // U+D800 as the harness passes it
    const std::string said =
        " holds an unpaired surrogate (U+D800), which no file name in UTF-8 can hold\n";
    RunResult result = rompack({lone});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "rompack: argument 1" + said);
    EXPECT_FALSE(dir.exists("M048X.ROM"));
    result = testing::run_in(dir.path(), ROMDIR_BINARY, {"--json", lone});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "romdir: argument 2" + said);
}

TEST(WindowsErrors, EachCodeThatMeansAnErrnoValueIsSaidInItsPosixWords) {
    // The Windows codes the file layer meets, each with the errno value that
    // means the same and the words Linux prints for it, so that both say
    // one thing alike and end with one exit status.
    struct Row {
        DWORD code;
        int error;
        const char* words;
    };
    const Row rows[] = {
        {ERROR_FILE_NOT_FOUND, ENOENT, "No such file or directory"},
        {ERROR_PATH_NOT_FOUND, ENOENT, "No such file or directory"},
        {ERROR_BAD_NETPATH, ENOENT, "No such file or directory"},
        {ERROR_INVALID_DRIVE, ENOENT, "No such file or directory"},
        {ERROR_ACCESS_DENIED, EACCES, "Permission denied"},
        {ERROR_SHARING_VIOLATION, EACCES, "Permission denied"},
        {ERROR_WRITE_PROTECT, EACCES, "Permission denied"},
        {ERROR_FILE_EXISTS, EEXIST, "File exists"},
        {ERROR_ALREADY_EXISTS, EEXIST, "File exists"},
        {ERROR_DISK_FULL, ENOSPC, "No space left on device"},
        {ERROR_HANDLE_DISK_FULL, ENOSPC, "No space left on device"},
        {ERROR_NOT_ENOUGH_MEMORY, ENOMEM, "Cannot allocate memory"},
        {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG, "File name too long"},
        {ERROR_INVALID_NAME, EINVAL, "Invalid argument"},
        {ERROR_DIRECTORY, ENOTDIR, "Not a directory"},
        {ERROR_DIR_NOT_EMPTY, ENOTEMPTY, "Directory not empty"},
        {ERROR_FILE_TOO_LARGE, EFBIG, "File too large"},
        {ERROR_BROKEN_PIPE, EPIPE, "Broken pipe"},
        {ERROR_NO_DATA, EPIPE, "Broken pipe"},
        {ERROR_CANT_RESOLVE_FILENAME, ELOOP, "Too many levels of symbolic links"},
        {ERROR_TOO_MANY_OPEN_FILES, EMFILE, "Too many open files"},
        {ERROR_INVALID_HANDLE, EBADF, "Bad file descriptor"},
        {ERROR_NOT_SAME_DEVICE, EXDEV, "Invalid cross-device link"},
        {ERROR_BUSY, EBUSY, "Device or resource busy"},
        {ERROR_PRIVILEGE_NOT_HELD, EPERM, "Operation not permitted"},
        {ERROR_DEV_NOT_EXIST, ENODEV, "No such device"},
        {ERROR_NOT_SUPPORTED, ENOTSUP, "Operation not supported"},
        {ERROR_NOT_READY, EIO, "Input/output error"},
        {ERROR_CRC, EIO, "Input/output error"},
        {ERROR_READ_FAULT, EIO, "Input/output error"},
        {ERROR_WRITE_FAULT, EIO, "Input/output error"},
        {ERROR_GEN_FAILURE, EIO, "Input/output error"},
        {ERROR_IO_DEVICE, EIO, "Input/output error"},
        {ERROR_NETNAME_DELETED, EIO, "Input/output error"},
    };
    for (const Row& row : rows) {
        const int error = file_system::platform::error_of_windows_code(row.code);
        EXPECT_EQ(error, row.error) << "Windows error " << row.code;
        EXPECT_EQ(reason_of(error), row.words) << "Windows error " << row.code;
    }
}

TEST_F(EndToEnd, OutputNamesWindowsCannotHoldAreRefusedBeforeAnythingIsWritten) {
    // Nothing to delete and nothing written: the name itself is wrong here,
    // and a colon would name a stream of another file.
    write_worked_example();
    const auto before = dir.snapshot();
    for (const std::string output : {"M048*", "M048<a", "M048X.ROM:evil", "M048|X", "M048?"}) {
        SCOPED_TRACE(output);
        dir.write("games/list.txt", output + "\nHELLO.COM\nBIG.BAS\n");
        const std::string shown = output + ".ROM";
        expect_failure(rompack({"games/list.txt"}),
                       "cannot create " + shown +
                           ": Windows cannot hold such a name (a device name such as CON, a "
                           "control character, or one of < > : \" | ? * after the drive)");
    }
    dir.write("games/list.txt", "M048GAMES\nHELLO.COM\nBIG.BAS\n");
    EXPECT_EQ(dir.changes_since(before), "");
}

TEST_F(EndToEnd, RomdirJudgesNamesAsWindowsOpensThemAndNeverForcesAReadOnlyFile) {
    // Names of dots and spaces alone are the folder or its parent once
    // Windows drops their trailing dots and spaces: not safe to write.
    Bytes image = testing::build_image_of_names({"A.COM", "B.COM", "C.COM", "D.COM", "H.COM"});
    const char* dotted[] = {"...", "....", ". .", ".. ."};
    for (std::size_t k = 0; k < 4; ++k) {
        testing::rename_entry(image, k, dotted[k], "");
    }
    dir.write("M048DOTS.ROM", std::string(image.begin(), image.end()));
    dir.write("out/H.COM", "read-only");
    fs::permissions(dir.path() / "out/H.COM", fs::perms::owner_write, fs::perm_options::remove);
    const auto before = dir.snapshot();
    const RunResult result = romdir_in(dir.path(), {"--extract", "out", "--force", "M048DOTS.ROM"});
    EXPECT_EQ(result.exit_status, 2) << result.out;
    // A stem that holds a dot before another character keeps its last dot.
    const char* named[] = {"...", "....", ". ..", ".. .."};
    for (std::size_t k = 0; k < 4; ++k) {
        const std::string line = "M048DOTS.ROM: entry " + std::to_string(k + 1) + ": the name '" +
                                 named[k] + "' is not safe to write; not extracted\n";
        EXPECT_NE(result.out.find(line), std::string::npos) << line << result.out;
    }
    // As rompack refuses a read-only image, --force does not replace a read-only file.
    EXPECT_EQ(result.err, "romdir: cannot delete out\\H.COM: Permission denied\n");
    EXPECT_EQ(dir.changes_since(before), "") << result.out;
    fs::permissions(dir.path() / "out/H.COM", fs::perms::owner_write, fs::perm_options::add);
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
    for (const auto& [path, bytes] : testing::worked_example_files(folder)) {
        dir.write(path, bytes);
    }
    dir.write(folder + "/list.txt", "J\xc3\xb6rg/M048GAMES\nHELLO.COM\nBIG.BAS\n");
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

TEST_F(EndToEnd, ListsOnAShareFindTheirEntriesThere) {
    // An entry from "\" starts at the root of the list's folder, which for a
    // list on a share is the share, as it is the drive for a list on a drive.
    const TestShare share;
    share.write("A.COM", pattern_bytes(300, 1));
    share.write("roms/B.COM", pattern_bytes(5000, 2));
    share.write("roms/sub/C.COM", pattern_bytes(9000, 3));
    share.write("D.COM", pattern_bytes(100, 4));
    share.write("out/README", "the image goes here");
    const std::string list = share.unc() + "\\roms\\list.txt";
    share.write("roms/list.txt", share.unc() +
                                     "\\out\\M048SHARE\n\\A.COM\nB.COM\nsub/C.COM\n"
                                     "..\\D.COM\n");
    // What the same job makes from a folder on the drive.
    dir.write("A.COM", pattern_bytes(300, 1));
    dir.write("B.COM", pattern_bytes(5000, 2));
    dir.write("C.COM", pattern_bytes(9000, 3));
    dir.write("D.COM", pattern_bytes(100, 4));
    dir.write("list.txt", "M048DRIVE\nA.COM\nB.COM\nC.COM\nD.COM\n");
    ASSERT_EQ(rompack({"list.txt"}).exit_status, 0);

    const RunResult result = rompack({list});
    EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
    EXPECT_EQ(result.out, "'" + share.unc() +
                              "\\out\\M048SHARE.ROM' has successfully been created, containing 4 "
                              "programs.\nThere are 56/64 blocks of 4096 bytes still unused. (= "
                              "224 kiByte)\n");
    EXPECT_TRUE(share.read("out/M048SHARE.ROM") == dir.read("M048DRIVE.ROM"));

    // An entry that is not there is named with the share's root.
    share.write("roms/list.txt", "M048X\n\\NONE.COM\n");
    expect_input_error(rompack({list}), share.unc() + "\\NONE.COM does not exist or is not a file");

    // The same share as a device path, "\\.\UNC\server\share", is read as a share.
    share.write("roms/list.txt", share.unc() +
                                     "\\out\\M048SHARE\n\\A.COM\nB.COM\nsub/C.COM\n"
                                     "..\\D.COM\n");
    const std::string device_form = "\\\\.\\UNC" + share.unc().substr(1);
    const RunResult again = rompack({device_form + "\\roms\\list.txt"});
    EXPECT_EQ(again.exit_status, 0) << again.out << again.err;
    const RunResult read_back = romdir_in(dir.path(), {device_form + "\\out\\M048SHARE.ROM"});
    EXPECT_EQ(read_back.exit_status, 0) << read_back.out << read_back.err;

    // romdir reads the image on the share and extracts into new folders there.
    const std::string out = share.unc() + "\\new\\deeper";
    const RunResult extracted =
        romdir_in(dir.path(), {"--extract", out, share.unc() + "\\out\\M048SHARE.ROM"});
    EXPECT_EQ(extracted.exit_status, 0) << extracted.out << extracted.err;
    EXPECT_EQ(share.read("new/deeper/B.COM"), pattern_bytes(5000, 2));
    EXPECT_TRUE(share.read("new/deeper/M048SHARE.list").size() > 0);
}

TEST_F(EndToEnd, PathsLongerThanTheOldLimitWork) {
    // Folders 300 characters deep below the test's folder: the list, the
    // programs and the image, reached by absolute and by relative paths.
    std::string deep;
    for (int level = 0; level < 6; ++level) {
        deep += (level > 0 ? "\\" : "") + std::string(48, static_cast<char>('a' + level));
    }
    const std::string absolute = (dir.path() / deep).string();
    ASSERT_GT(absolute.size(), 300u);
    fs::create_directories(fs::path("\\\\?\\" + absolute));
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::FILE* out = _wfopen(fs::path("\\\\?\\" + absolute + "\\" + name).c_str(), L"wb");
        ASSERT_NE(out, nullptr) << name;
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    };
    write("HELLO.COM", pattern_bytes(300, 1));
    write("BIG.BAS", pattern_bytes(20000, 2));
    for (const std::string& list : {absolute + "\\list.txt", deep + "\\list.txt"}) {
        SCOPED_TRACE(list);
        write("list.txt", deep + "\\M048GAMES\nHELLO.COM\nBIG.BAS\n");
        const RunResult result = rompack({list});
        EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
        EXPECT_EQ(result.out, "'" + deep +
                                  "\\M048GAMES.ROM' has successfully been created, "
                                  "containing 2 programs.\nThere are 57/64 blocks of "
                                  "4096 bytes still unused. (= 228 kiByte)\n");
        EXPECT_TRUE(testing::read_whole_file(fs::path("\\\\?\\" + absolute + "\\M048GAMES.ROM")) ==
                    testing::worked_example_image());
    }
    // Over the old image, and with romdir: listed, and extracted deeper still.
    const RunResult again = rompack({absolute + "\\list.txt"});
    EXPECT_EQ(again.exit_status, 0) << again.err;
    const RunResult extracted =
        romdir_in(dir.path(), {"--extract", absolute + "\\out", absolute + "\\M048GAMES.ROM"});
    EXPECT_EQ(extracted.exit_status, 0) << extracted.out << extracted.err;
    EXPECT_EQ(testing::read_whole_file(fs::path("\\\\?\\" + absolute + "\\out\\BIG.BAS")),
              pattern_bytes(20000, 2));
}

TEST_F(EndToEnd, AFolderLinkAtTheOutputPathIsReplacedAsALink) {
    write_worked_example();
    dir.write("kept/INSIDE.TXT", "kept");
    std::error_code error;
    fs::create_directory_symlink(dir.path() / "kept", dir.path() / "M048GAMES.ROM", error);
    if (error || !fs::is_symlink(dir.path() / "M048GAMES.ROM")) {
        // Windows without developer mode refuses; wine 8 says yes and makes
        // nothing. Under wine, tests/windows_console_and_links makes one.
        GTEST_SKIP() << "this system makes no links to folders";
    }
    const RunResult result = rompack({"games/list.txt"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_FALSE(fs::is_symlink(dir.path() / "M048GAMES.ROM"));
    EXPECT_TRUE(dir.read("M048GAMES.ROM") == testing::worked_example_image());
    EXPECT_EQ(dir.read("kept/INSIDE.TXT"), "kept");
}

}  // namespace
}  // namespace rompack
