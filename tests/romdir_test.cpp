// Runs the built romdir, on images the built rompack wrote, in a temporary folder.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "common/error.h"
#include "image/build_image.h"
#include "support/images.h"
#include "support/rebuilt.h"

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace rompack {
namespace {

using testing::pattern_bytes;
using testing::RunResult;
using testing::TempDir;

class Romdir : public ::testing::Test {
  protected:
    TempDir dir;

    RunResult run(const char* binary, const std::vector<std::string>& args) const {
        return testing::run_in(dir.path(), binary, args);
    }
    RunResult romdir(const std::vector<std::string>& args) const {
        return run(ROMDIR_BINARY, args);
    }

    // Packs programs of the given lengths with rompack; gives the list's path.
    std::string pack(const std::string& name, const std::vector<std::size_t>& lengths) const {
        std::vector<std::pair<std::string, std::string>> files;
        for (std::size_t k = 0; k < lengths.size(); ++k) {
            files.emplace_back("P" + std::to_string(k) + ".BIN",
                               pattern_bytes(lengths[k], static_cast<unsigned>(k + 3)));
        }
        return pack_files(name, files);
    }

    // A job of the real programs, for the sweeps that preload a library.
    struct RealJob {
        const char* name;
        const char* binary;
        std::vector<std::string> args;
        // Where standard output goes, when not to the test: a full disk
        // makes every way out of a run meet a write that fails.
        std::optional<std::string> stdout_path = std::nullopt;
    };

    // The jobs the preloaded sweeps run, with their files: rompack's small
    // job and its largest, an update of an image into a new one, romdir's listing in JSON of two
    // images and of a document larger than standard output's buffer, an extraction, --print of a
    // program of 100 KB, --diff, --map of two images and --plan of the 64-program list.
    std::vector<RealJob> real_program_jobs() const {
        const std::string list = pack("M048GAMES", {300, 20000});
        dir.write("OLD.ROM", dir.read("M048GAMES.ROM"));
        // rompack's largest job: 64 programs that fill an M049 image.
        std::vector<std::pair<std::string, std::string>> full;
        for (unsigned k = 0; k < 64; ++k) {
            full.emplace_back("P" + std::to_string(k) + ".BIN", pattern_bytes(7168, k + 1));
        }
        const std::string full_list = pack_files("M049FULL", full, "full");
        // A document larger than standard output's buffer of 64 KiB, which is
        // on its way before it ends: images of a long path.
        std::vector<std::string> long_document{"--json"};
        std::string deep;
        for (int k = 0; k < 12; ++k) {
            deep += std::string(250, 'd') + "/";
        }
        deep += "M048GAMES.ROM";
        dir.write(deep, dir.read("M048GAMES.ROM"));
        long_document.insert(long_document.end(), 24, deep);
        // --print of a program of 100 KB.
        pack_files("M048PRINT", {{"BIG.BIN", pattern_bytes(100000, 7)}}, "print");
        return {
            {"rompack", ROMPACK_BINARY, {list}},
            {"rompack", ROMPACK_BINARY, {full_list}},
            {"rompack",
             ROMPACK_BINARY,
             {"--update", "OLD.ROM", "--output", "M048UP", "-d", "P1.BIN", "-p", "full/P5.BIN"}},
            {"romdir", ROMDIR_BINARY, {"--json", "OLD.ROM", "M048GAMES.ROM"}},
            {"romdir", ROMDIR_BINARY, long_document},
            {"romdir",
             ROMDIR_BINARY,
             {"--compare", list, "--force", "--extract", "out", "OLD.ROM"}},
            {"romdir", ROMDIR_BINARY, {"--print", "BIG.BIN", "M048PRINT.ROM"}},
            {"romdir", ROMDIR_BINARY, {"--diff", "OLD.ROM", "M048GAMES.ROM"}},
            {"romdir", ROMDIR_BINARY, {"--map", "OLD.ROM", "M048GAMES.ROM"}},
            {"romdir", ROMDIR_BINARY, {"--plan", full_list}},
            {"romdir", ROMDIR_BINARY, {"--json", "OLD.ROM", "M048GAMES.ROM"}, "/dev/full"},
        };
    }

    // Packs these programs (name and bytes) from `folder` with rompack; gives
    // the list's path.
    std::string pack_files(const std::string& name,
                           const std::vector<std::pair<std::string, std::string>>& files,
                           const std::string& folder = "src") const {
        std::string list = name + "\n";
        for (const auto& [file, bytes] : files) {
            dir.write(folder + "/" + file, bytes);
            list += file + "\n";
        }
        dir.write(folder + "/list.txt", list);
        const RunResult packed = run(ROMPACK_BINARY, {folder + "/list.txt"});
        EXPECT_EQ(packed.exit_status, 0) << packed.out;
        return folder + "/list.txt";
    }
};

// The sweeps of the real programs, which fail each call and each allocation
// in turn: long, and labelled so that a quick run can leave them out.
class RealProgramSweep : public Romdir {};

TEST_F(Romdir, ImagesThatRompackWroteCheckCleanCompareIdenticalExtractAndRebuild) {
    struct Job {
        const char* name;
        std::vector<std::size_t> lengths;
    };
    const Job jobs[] = {
        {"M048GAMES", {300, 20000}},
        {"M048EMPTY", {0, 10, 0}},
        {"M048FULL", std::vector<std::size_t>(32, 7680)},
        {"M049FULL", std::vector<std::size_t>(64, 7168)},
    };
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.name);
        std::filesystem::remove_all(dir.path() / "src");
        std::filesystem::remove_all(dir.path() / "out");
        const std::string list = pack(job.name, job.lengths);
        const std::string image = std::string(job.name) + ".ROM";

        RunResult result = romdir({"--compare", list, "--extract", "out", image});
        EXPECT_EQ(result.exit_status, 0) << result.out;
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find(image + ": identical to the image of " + list + "\n"),
                  std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find(std::to_string(job.lengths.size()) + "/"), std::string::npos);
        // Each program as it was, or with some of the zeros after it: the
        // directory keeps lengths in 128-byte sectors.
        for (std::size_t k = 0; k < job.lengths.size(); ++k) {
            const std::string file = "P" + std::to_string(k) + ".BIN";
            const std::string source = dir.read("src/" + file);
            const std::string extracted = dir.read("out/" + file);
            EXPECT_TRUE(extracted.substr(0, source.size()) == source) << file;
            EXPECT_LE(extracted.size(), (source.size() + 127) / 128 * 128) << file;
            EXPECT_EQ(extracted.find_first_not_of('\0', source.size()), std::string::npos) << file;
        }
        // The list written beside them gives the same image and report.
        const std::string list_name = "out/" + std::string(job.name) + ".list";
        EXPECT_NE(result.out.find(image + ": wrote " + testing::native(list_name) +
                                  ", the list that rebuilds this image\n"),
                  std::string::npos)
            << result.out;
        const std::string original = dir.read(image);
        const RunResult packed = run(ROMPACK_BINARY, {list_name});
        EXPECT_EQ(packed.exit_status, 0) << packed.out;
        EXPECT_TRUE(dir.read(image) == original) << "the rebuilt image differs";
    }
}

TEST_F(Romdir, ReportsTheFreeBlocksThatRompackReported) {
    // The second job: one program of 4096 zeros, whose recorded length could
    // stand for 3969 bytes too; rompack places whole blocks last, so it is one.
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        const char* free;
    };
    const Case cases[] = {
        {{{"A.COM", pattern_bytes(300, 1)}, {"B.BAS", pattern_bytes(20000, 2)}}, "57/64"},
        {{{"Z.BIN", std::string(4096, '\0')}}, "61/64"},
    };
    for (const Case& c : cases) {
        const std::string list = pack_files("M048X", c.files);
        const RunResult packed = run(ROMPACK_BINARY, {list});
        EXPECT_NE(packed.out.find(std::string("There are ") + c.free + " blocks"),
                  std::string::npos)
            << packed.out;
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"M048X.ROM"}, {"--compare", list, "M048X.ROM"}}) {
            const RunResult result = romdir(args);
            EXPECT_EQ(result.exit_status, 0) << result.out;
            const std::string header = result.out.substr(0, result.out.find('\n'));
            const std::string used = std::to_string(c.files.size()) + "/32 entries used";
            EXPECT_EQ(header.substr(header.find(used)), used + ", " + c.free + " blocks free")
                << header;
        }
        std::filesystem::remove_all(dir.path() / "src");
    }
}

TEST_F(Romdir, WithItsListAnImageKeepsItsTrueLengths) {
    // One program of 4000 bytes: alone, its image is the image of 4096 bytes
    // padded with zeros, read as one block fewer free; the list tells.
    const std::string list = pack_files("M048X", {{"A.BIN", pattern_bytes(3999, 5) + "!"}});
    RunResult result = romdir({"M048X.ROM"});
    EXPECT_NE(result.out.find("1/32 entries used, 61/64 blocks free"), std::string::npos)
        << result.out;
    result = romdir({"--compare", list, "--extract", "out", "M048X.ROM"});
    EXPECT_EQ(result.exit_status, 0) << result.out;
    EXPECT_NE(result.out.find("1/32 entries used, 62/64 blocks free"), std::string::npos)
        << result.out;
    EXPECT_EQ(dir.read("out/A.BIN").size(), 4000u);
    const RunResult rebuilt = run(ROMPACK_BINARY, {"out/M048X.list"});
    EXPECT_NE(rebuilt.out.find("There are 62/64 blocks"), std::string::npos) << rebuilt.out;
}

TEST_F(Romdir, ComparesImagesOfTwoSizesBySizeAndMode) {
    const std::string list = pack_files("M049BIG", {{"A.COM", "a"}});
    pack_files("M048SMALL", {{"A.COM", "a"}}, "small");
    const RunResult result = romdir({"--compare=" + list, "M048SMALL.ROM"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.out.find("M048SMALL.ROM: differs from the image of " + list +
                              ": this image is 262144 bytes (mode M048), the list's 524288 bytes "
                              "(mode M049)\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("at offset"), std::string::npos) << result.out;
}

TEST_F(Romdir, ExitStatusTellsSoundFromDamagedFromUnreadable) {
    pack("M048GAMES", {300, 20000});
    std::string damaged = dir.read("M048GAMES.ROM");
    damaged[30000] = 1;
    dir.write("damaged.rom", damaged);
    dir.write("short.rom", damaged.substr(0, 1000));
    std::filesystem::create_directory(dir.path() / "folder.rom");

    RunResult result = romdir({"M048GAMES.ROM", "damaged.rom", "short.rom"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.out.find("damaged.rom: 1 byte after entry 2 that must be zero is not, the "
                              "first at offset 0x07530\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("short.rom: no image: size is 1000 bytes, not 262144 (M048) or "
                              "524288 (M049); CRC-32 "),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("damaged.rom: M048 image with 1 problem, 262144 bytes"),
              std::string::npos)
        << result.out;

    // Every operand is read; one that cannot be read is said on stderr.
    result = romdir({"missing.rom", "M048GAMES.ROM", "folder.rom", "damaged.rom"});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err,
              "romdir: missing.rom: No such file or directory\n"
              "romdir: folder.rom: Is a directory\n");
    EXPECT_EQ(result.out.find("M048GAMES.ROM: M048 image, sound"), 0u) << result.out;
    EXPECT_NE(result.out.find("\n\ndamaged.rom: M048 image"), std::string::npos) << result.out;
    result = romdir({"folder.rom"});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.out, "");

    result = romdir({"--json", "M048GAMES.ROM", "missing.rom"});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err, "romdir: missing.rom: No such file or directory\n");
    EXPECT_NE(result.out.find(",\n  {\"path\": \"missing.rom\", \"error\": \"No such file or "
                              "directory\"}\n]\n"),
              std::string::npos)
        << result.out;
}

TEST_F(Romdir, ReadsStandardInputAndBoundsWhatItReads) {
    pack("M048GAMES", {300, 20000});
    testing::RunOptions options;
    options.stdin_path = (dir.path() / "M048GAMES.ROM").string();
    const RunResult from_input = testing::run_in(dir.path(), ROMDIR_BINARY, {"-"}, options);
    EXPECT_EQ(from_input.exit_status, 0) << from_input.err;
    EXPECT_EQ(from_input.out.find("-: M048 image, sound, 262144 bytes"), 0u) << from_input.out;

    // A file larger than the largest read-back, 8 MiB, is judged by the size
    // the file system gives, and not read: a sparse one of 2 GiB takes no
    // time. One within it is read whole.
    dir.write("odd.rom", std::string(524289, '\1'));
    dir.write("long.rom", "");
    std::filesystem::resize_file(dir.path() / "long.rom", (std::uintmax_t{8} << 20) + 1);
    dir.write("huge.rom", "");
    std::filesystem::resize_file(dir.path() / "huge.rom", std::uintmax_t{1} << 31);
    std::vector<std::string> operands{"odd.rom", "long.rom", "huge.rom"};
#ifndef _WIN32
    // A device that never ends is read to a byte past that.
    operands.push_back("/dev/zero");
#endif
    const RunResult result = romdir(operands);
    EXPECT_EQ(result.exit_status, 1);
    const std::vector<std::string> lines{
        "odd.rom: no image: not one entry of the directories of its first 262144 or 524288 "
        "bytes keeps to the format; 524289 bytes, CRC-32 ",
        "long.rom: no image: size is 8388609 bytes, not 262144 (M048) or 524288 (M049)\n",
        "huge.rom: no image: size is 2147483648 bytes, not 262144 (M048) or 524288 (M049)\n",
#ifndef _WIN32
        "/dev/zero: no image: size is more than 8388608 bytes, not 262144 (M048) or 524288 "
        "(M049)\n",
#endif
    };
    for (const std::string& line : lines) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
    }
}

TEST_F(Romdir, ComparesWithTheListAndNamesTheFirstDifference) {
    const std::string list = pack("M048GAMES", {300, 20000});
    dir.write("src/P0.BIN", pattern_bytes(301, 3));  // HELLO grew by a byte since
    RunResult result = romdir({"--compare", list, "M048GAMES.ROM"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.out.find("M048GAMES.ROM: differs from the image of src/list.txt at offset "
                              "0x0512C, in entry 2 (P0.BIN)\n"),
              std::string::npos)
        << result.out;

    dir.write("src/list.txt", "M048\n");
    result = romdir({"--compare", list, "M048GAMES.ROM"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "the list " + list + ": no input files were specified in " +
                              testing::native("src/list.txt") + "; no image was checked\n");
    // A program that the list names, and that is not there, is the list's.
    dir.write("src/list.txt", "M048GAMES\nP0.BIN\nNOPE.COM\n");
    result = romdir({"--compare", list, "M048GAMES.ROM"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "the list " + list + ": " + testing::native("src/NOPE.COM") +
                              " does not exist or is not a file; no image was checked\n");
    result = romdir({"--compare", list, "--print", "P0.BIN", "M048GAMES.ROM"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "romdir: the list " + list + ": " + testing::native("src/NOPE.COM") +
                              " does not exist or is not a file; no image was checked\n");

#ifndef _WIN32
    // A list is read to a byte past 16 MiB at most: a stream that never ends stops there.
    result = romdir({"--compare", "/dev/zero", "M048GAMES.ROM"});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "romdir: cannot read list file /dev/zero: it is larger than 16 MiB (16777216 "
              "bytes)\n");
#endif
}

TEST_F(Romdir, TakesOptionsAsGnuToolsDo) {
    const std::string list = pack("M048GAMES", {300, 20000});
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--compare=" + list, "M048GAMES.ROM"},
          {"M048GAMES.ROM", "--compare", list},
          {"--comp", list, "M048GAMES.ROM"},
          {"-c", list, "M048GAMES.ROM"},
          {"-c" + list, "M048GAMES.ROM"},
          {"M048GAMES.ROM", "-o", "P?.BIN", "--only=*", "-c", list}}) {
        const RunResult result = romdir(args);
        EXPECT_EQ(result.exit_status, 0) << args[0] << result.err;
        EXPECT_NE(result.out.find("identical to the image of " + list), std::string::npos);
    }
}

TEST_F(Romdir, PrintsUsageForAWrongCommandLineAndHelpOnRequest) {
    const std::string usage =
        "Usage: romdir [--json] [--all-problems] [--compare LIST]\n"
        "              [--extract DIR [--force]] [--only PATTERN]...\n"
        "              [--ignore-case] [--map [--color WHEN]] IMAGE...\n"
        "       romdir [--compare LIST] [--force] [--ignore-case] --print NAME IMAGE\n"
        "       romdir [--json] [--all-problems] --diff OLD NEW\n"
        "       romdir [--json] [--all-problems] --diff IMAGE LOW HIGH\n"
        "       romdir [--json] --plan LIST\n";
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{}, "no image given"},
        {{"--json"}, "no image given"},
        {{"--bogus", "x.rom"}, "unknown option --bogus"},
        {{"-z", "x.rom"}, "unknown option -z"},
        {{"x.rom", "--compare"}, "option --compare needs a value"},
        {{"--force", "x.rom"}, "--force goes with --extract or --print"},
        {{"--extract", "a", "--extract=b", "x.rom"}, "option --extract given twice"},
        {{"-c", "a.txt", "--compare=b.txt", "x.rom"}, "option --compare given twice"},
        {{"--json", "x.rom", "--json"}, "option --json given twice"},
        {{"-jj", "x.rom"}, "option --json given twice"},
        {{"-x"}, "option --extract needs a value"},
        {{"--diff", "a.rom"},
         "--diff takes two images, the old one and the new one, or an "
         "image and the two chips of a pair"},
        {{"-d", "a.rom", "b.rom", "c.rom", "d.rom"},
         "--diff takes two images, the old one and the new one, or an image and the two chips "
         "of a pair"},
        {{"--diff", "-x", "out", "a.rom", "b.rom"},
         "--diff goes with no other option but --json and --all-problems"},
        {{"--print", "A.COM", "a.rom", "b.rom"}, "--print takes one image"},
        {{"-p", "A.COM", "-j", "a.rom"},
         "--print goes with no other option but --compare, --force and --ignore-case"},
        {{"-p", "A.COM", "-o", "A*", "a.rom"},
         "--print goes with no other option but --compare, --force and --ignore-case"},
        {{"-i", "a.rom"}, "--ignore-case goes with --only or --print"},
        {{"-d", "-i", "a.rom", "b.rom"},
         "--diff goes with no other option but --json and --all-problems"},
        {{"-o", "A*"}, "no image given"},
        {{"--diff=a.rom", "b.rom"}, "option --diff takes no value"},
        {{"--json=1", "a.rom"}, "option --json takes no value"},
        {{"--force=yes", "-x", "out", "a.rom"}, "option --force takes no value"},
        {{"--help=1"}, "option --help takes no value"},
        {{"--map"}, "no image given"},
        {{"-m", "-p", "A.COM", "a.rom"},
         "--print goes with no other option but --compare, --force and --ignore-case"},
        {{"-m", "--diff", "a.rom", "b.rom"},
         "--diff goes with no other option but --json and --all-problems"},
        {{"--color=never", "a.rom"}, "--color goes with --map"},
        {{"-m", "--color=sometimes", "a.rom"},
         "option --color takes auto, always or never, not sometimes"},
        {{"--plan", "list.txt", "a.rom"}, "--plan takes no image, as the list names its programs"},
        {{"--plan", "list.txt", "-a"}, "--plan goes with no other option but --json"},
        {{"-d", "-", "-"}, "- (standard input) given twice: it can be read once"},
        {{"a.rom", "-", "b.rom", "-"}, "- (standard input) given twice: it can be read once"},
    };
    for (const Case& c : cases) {
        const RunResult result = romdir(c.args);
        EXPECT_EQ(result.exit_status, 2) << c.error;
        EXPECT_EQ(result.out, "") << c.error;
        EXPECT_EQ(result.err, std::string("romdir: ") + c.error + "\n" + usage);
    }
    for (const char* help : {"--help", "-h"}) {
        const RunResult result = romdir({help});
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.out.substr(0, usage.size()), usage);
    }
    for (const char* version : {"--version", "-V"}) {
        const RunResult result = romdir({version});
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.out, "romdir " ROMPACK_VERSION "\n");
    }
    // After "--", a word that looks like an option is an image.
    const RunResult result = romdir({"--", "--json"});
    EXPECT_EQ(result.err, "romdir: --json: No such file or directory\n");
}

TEST_F(Romdir, ChoosesProgramsByTheirNames) {
    // As the directory stores them, letter case counting; each --only adds
    // the programs its pattern matches.
    // rompack places A.B last: entries HELLO.COM, BIG.BAS, BIG.COM, game.bas,
    // GAME.BAS and A.B.
    pack_files("M048GAMES", {{"HELLO.COM", "hello"},
                             {"BIG.BAS", pattern_bytes(20000, 2)},
                             {"BIG.COM", "big"},
                             {"A.B", "ab"},
                             {"a/GAME.BAS", "g1"},
                             {"b/game.bas", "g2"}});
    const std::vector<std::string> names{"HELLO.COM", "BIG.BAS",  "BIG.COM",
                                         "game.bas",  "GAME.BAS", "A.B"};
    struct Case {
        std::vector<std::string> patterns;
        std::vector<std::string> shown;  // in entry order
        std::string problem;             // "" when every pattern matches
        bool ignore_case = false;        // with --ignore-case
    };
    const Case cases[] = {
        {{"*.COM"}, {"HELLO.COM", "BIG.COM"}, ""},
        {{"BIG.*"}, {"BIG.BAS", "BIG.COM"}, ""},
        {{"?.?"}, {"A.B"}, ""},
        {{"H*", "*.BAS"}, {"HELLO.COM", "BIG.BAS", "GAME.BAS"}, ""},
        {{"*"}, names, ""},
        // An entry by its number, alone or beside a pattern.
        {{"#2"}, {"BIG.BAS"}, ""},
        {{"#6", "*.COM"}, {"HELLO.COM", "BIG.COM", "A.B"}, ""},
        {{"#9"}, {}, "no entry #9: entries 1 to 6 are used"},
        // Each hint true: a pattern that matches what it names, or the names.
        {{"Game.*"},
         {},
         "the pattern 'Game.*' matches no entry; names are compared with letter case: 2 entries "
         "match it whatever the case: game.bas, GAME.BAS; --ignore-case ignores it"},
        {{"hello.com"},
         {},
         "the pattern 'hello.com' matches no entry; names are compared with letter case: 1 entry "
         "matches 'HELLO.COM'; --ignore-case ignores it"},
        {{"*.com"},
         {},
         "the pattern '*.com' matches no entry; names are compared with letter case: 2 entries "
         "match '*.COM'; --ignore-case ignores it"},
        {{"*.COM", "*.TXT"}, {"HELLO.COM", "BIG.COM"}, "the pattern '*.TXT' matches no entry"},
        // Whatever the case: a to z as A to Z, and nothing to hint at.
        {{"Game.*"}, {"game.bas", "GAME.BAS"}, "", true},
        {{"*.com", "a.?"}, {"HELLO.COM", "BIG.COM", "A.B"}, "", true},
        {{"*.txt"}, {}, "the pattern '*.txt' matches no entry", true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args;
        if (c.ignore_case) {
            args.push_back("-i");
        }
        for (const std::string& pattern : c.patterns) {
            args.insert(args.end(), {"-o", pattern});
        }
        args.push_back("M048GAMES.ROM");
        SCOPED_TRACE(args[c.ignore_case ? 2 : 1]);
        const RunResult result = romdir(args);
        EXPECT_EQ(result.exit_status, c.problem.empty() ? 0 : 1);
        for (const std::string& name : names) {
            const bool wanted = std::find(c.shown.begin(), c.shown.end(), name) != c.shown.end();
            EXPECT_EQ(result.out.find("  " + name + " ") != std::string::npos, wanted)
                << name << "\n"
                << result.out;
        }
        if (!c.problem.empty()) {
            EXPECT_NE(result.out.find("M048GAMES.ROM: " + c.problem + "\n"), std::string::npos)
                << result.out;
        }
    }
    // The header still counts every entry; --json and --extract take the same choice.
    RunResult result = romdir({"-jo", "*.COM", "M048GAMES.ROM"});
    EXPECT_NE(result.out.find("\"entries_used\": 6"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\"name\": \"BIG.COM\""), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("\"name\": \"BIG.BAS\""), std::string::npos) << result.out;
    const auto before = dir.snapshot();
    result = romdir({"-x", "out", "-o", "*.COM", "M048GAMES.ROM"});
    EXPECT_EQ(result.exit_status, 0) << result.out;
    // No list: it would name programs that were not extracted.
    EXPECT_EQ(dir.changes_since(before), "added out\nadded out/BIG.COM\nadded out/HELLO.COM\n");
    // Two entries whose names differ only in case are one name to --print
    // whatever the case.
    result = romdir({"--ignore-case", "-p", "Game.Bas", "M048GAMES.ROM"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err,
              "romdir: M048GAMES.ROM: entries 4 and 5 are both named Game.Bas whatever the case; "
              "print one by its number: #4 or #5\n");
    // One entry alike but for letter case: its name, not a pattern it does
    // not match.
    pack_files("M048ONE", {{"Hello.Com", "hello"}}, "one");
    result = romdir({"-o", "hello.com", "M048ONE.ROM"});
    EXPECT_NE(result.out.find("M048ONE.ROM: the pattern 'hello.com' matches no entry; names are "
                              "compared with letter case: entry 1 is named Hello.Com; "
                              "--ignore-case ignores it\n"),
              std::string::npos)
        << result.out;
}

TEST_F(Romdir, APatternsWildcardsAreItsOwnAndEachIsReportedOnce) {
    // A '*' in a name is a character like any other; only the pattern's
    // '*' and '?' are wildcards. Warnings are of the entries shown.
    Bytes image = testing::build_image_of_names({"A*B.COM", "**.**", "C.COM", "C.COM"});
    dir.write("M048ODD.ROM", std::string(image.begin(), image.end()));
    struct Case {
        std::vector<std::string> patterns;
        std::vector<std::string> said;      // lines of the listing
        std::vector<std::string> not_said;  // nor these
    };
    const std::string warning =
        "M048ODD.ROM: warning: entries 3 and 4 are both named C.COM: the machine finds only the "
        "first\n";
    const Case cases[] = {
        {{"A*"}, {"  A*B.COM "}, {"matches no entry", "  **.** ", warning}},
        {{"*"}, {"  A*B.COM ", "  **.** ", warning}, {"matches no entry"}},
        {{"A?B.COM"}, {"  A*B.COM "}, {"  **.** ", "matches no entry"}},
        {{"X*", "X*"}, {"M048ODD.ROM: the pattern 'X*' matches no entry\n"}, {warning}},
        {{"C.COM"}, {warning}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args;
        for (const std::string& pattern : c.patterns) {
            args.insert(args.end(), {"-o", pattern});
        }
        args.push_back("M048ODD.ROM");
        SCOPED_TRACE(c.patterns.front());
        const RunResult result = romdir(args);
        for (const std::string& line : c.said) {
            EXPECT_NE(result.out.find(line), std::string::npos) << line << result.out;
        }
        for (const std::string& line : c.not_said) {
            EXPECT_EQ(result.out.find(line), std::string::npos) << line << result.out;
        }
        // A pattern given twice is reported once.
        const std::size_t first = result.out.find("matches no entry");
        EXPECT_TRUE(first == std::string::npos ||
                    result.out.find("matches no entry", first + 1) == std::string::npos)
            << result.out;
    }
}

TEST_F(Romdir, AnEntryWhoseBytesLieBeyondTheImageIsNotExtracted) {
    // Its start sector is past the image's end, not in the directory, and
    // no file, not even an empty one, stands for it.
    Bytes image = testing::build_image_of_names({"A.COM", "B.COM"});
    const std::size_t entry = 262144 - 512 + 16;  // the second entry
    image[entry + 13] = 0x84;                     // start sector 32132: offset 4112896
    image[entry + 14] = 0x7D;
    dir.write("M048FAR.ROM", std::string(image.begin(), image.end()));
    const RunResult result = romdir({"--extract", "out", "M048FAR.ROM"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.out.find("M048FAR.ROM: entry 2: start sector 32132 lies beyond the end of "
                              "the image\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("directory region"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("M048FAR.ROM: entry 2: its bytes lie beyond the end of the image; "
                              "not extracted\n"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(dir.exists("out/A.COM"));
    EXPECT_FALSE(dir.exists("out/B.COM"));
}

TEST_F(Romdir, PrintWritesWhatExtractWritesOrSaysWhyNot) {
    // What --extract refuses, --print refuses; what makes the bytes doubtful
    // is said on standard error, exit status 1, and the bytes come only with
    // --force, as --extract --force writes them.
    Bytes far = testing::build_image_of_names({"A.COM", "B.COM"});
    const std::size_t second = 262144 - 512 + 16;
    far[second + 13] = 0x84;  // start sector 32132, past the image's end
    far[second + 14] = 0x7D;
    dir.write("FAR.ROM", std::string(far.begin(), far.end()));
    Bytes long_entry = testing::build_image_of_names({"A.COM", "B.COM"});
    long_entry[second + 12] = 31;  // 31 clusters: past the directory, to the image's end
    dir.write("LONG.ROM", std::string(long_entry.begin(), long_entry.end()));
    const std::string list = pack_files(
        "M048GAMES", {{"HELLO.COM", pattern_bytes(39, 1)}, {"BIG.BAS", pattern_bytes(20000, 2)}});
    std::string damaged = dir.read("M048GAMES.ROM");
    damaged[30000] = '\x01';  // in the zeros before the directory
    dir.write("DAMAGED.ROM", damaged);
    struct Case {
        const char* label;
        std::vector<std::string> args;
        int exit_status;
        std::size_t printed;  // bytes on standard output
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"bytes past the image's end",
         {"-p", "B.COM", "FAR.ROM"},
         1,
         0,
         {"romdir: FAR.ROM: entry 2: its bytes lie beyond the end of the image; not extracted\n",
          "romdir: FAR.ROM: entry 2: start sector 32132 lies beyond the end of the image\n"}},
        {"... with --force too", {"-f", "-p", "B.COM", "FAR.ROM"}, 1, 0, {"not extracted\n"}},
        {"data into the directory",
         {"-p", "B.COM", "LONG.ROM"},
         1,
         0,
         {"romdir: LONG.ROM: entry 2: its data reaches into the directory region\n"}},
        {"... with --force: what --extract --force writes",
         {"-f", "-p", "B.COM", "LONG.ROM"},
         1,
         262144 - 4096,
         {"its data reaches into the directory region\n"}},
        {"an image that cannot be rebuilt: only the recorded length",
         {"-p", "HELLO.COM", "DAMAGED.ROM"},
         1,
         0,
         {"romdir: DAMAGED.ROM: cannot be rebuilt: rompack cannot have written an image with these "
          "problems, so its lengths are those the directory records\n"}},
        {"... with --force", {"-f", "-p", "HELLO.COM", "DAMAGED.ROM"}, 1, 128, {}},
        {"an image that differs from the list",
         {"-c", list, "-p", "HELLO.COM", "DAMAGED.ROM"},
         1,
         0,
         {"romdir: DAMAGED.ROM: differs from the image of " + list +
          " at offset 0x07530, in the zero bytes before the directory, so its lengths are not "
          "the list's\n"}},
        {"a sound image", {"-p", "HELLO.COM", "M048GAMES.ROM"}, 0, 39, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RunResult result = romdir(c.args);
        EXPECT_EQ(result.exit_status, c.exit_status) << result.err;
        EXPECT_EQ(result.out.size(), c.printed);
        for (const std::string& line : c.said) {
            EXPECT_NE(result.err.find(line), std::string::npos) << line << result.err;
        }
    }
    // With --force the bytes are those that --extract --force writes.
    ASSERT_EQ(romdir({"-x", "out", "-f", "LONG.ROM"}).exit_status, 1);
    EXPECT_TRUE(romdir({"-f", "-p", "B.COM", "LONG.ROM"}).out == dir.read("out/B.COM"));
}

TEST_F(Romdir, AnImageIdenticalToItsListHasTheListsLengthsRebuiltOrNot) {
    // An image whose file name ends in a no-break space, which no list's
    // first line can end in: it cannot be rebuilt, but with its list the
    // true lengths are known, and --print and --extract use them.
    dir.write("src/A.COM", "a");
    dir.write("src/H.COM", "h");
    const std::string image = "M048R\xC2\xA0";
    dir.write("src/list.txt", "M048R\nA.COM\nH.COM\n");
    ASSERT_EQ(run(ROMPACK_BINARY, {"src/list.txt"}).exit_status, 0);
    std::filesystem::rename(dir.path() / "M048R.ROM", dir.path() / std::filesystem::u8path(image));
    const RunResult printed = romdir({"-c", "src/list.txt", "-p", "H.COM", image});
    EXPECT_EQ(printed.exit_status, 0) << printed.err;
    EXPECT_EQ(printed.out, "h");
    const RunResult extracted = romdir({"-c", "src/list.txt", "-x", "out", image});
    EXPECT_NE(extracted.out.find("cannot be rebuilt: its file name cannot stand as a list file's "
                                 "first line"),
              std::string::npos)
        << extracted.out;
    EXPECT_NE(extracted.out.find(image + ": wrote " + testing::native("out/H.COM") + ", 1 byte\n"),
              std::string::npos)
        << extracted.out;
    EXPECT_EQ(dir.read("out/H.COM"), "h");
}

TEST_F(Romdir, PrintsOneProgramOnStandardOutputAndNothingElse) {
    const std::string list = pack_files(
        "M048GAMES", {{"HELLO.COM", pattern_bytes(300, 1)}, {"BIG.BAS", pattern_bytes(20000, 2)}});
    const Bytes twins = build_image("M048", {{"A.COM", Bytes{'o', 'n', 'e'}, -1},
                                             {"A.COM", Bytes{'t', 'w', 'o', '!'}, -1}})
                            .value_or_throw<InputError>()
                            .bytes();
    dir.write("TWINS.ROM", std::string(twins.begin(), twins.end()));
    // Entry 2 is named as entry 1's number is written.
    const Bytes numbered =
        build_image("M048", {{"B.COM", Bytes(5, 'b'), -1}, {"#1", Bytes{'n'}, -1}})
            .value_or_throw<InputError>()
            .bytes();
    dir.write("NUM.ROM", std::string(numbered.begin(), numbered.end()));
    dir.write("ERASED.BIN", std::string(262144, '\xFF'));
    struct Case {
        std::vector<std::string> args;
        int exit_status;
        std::string out;
        std::string err;
    };
    // The image alone gives HELLO.COM's bytes to its last that is not zero
    // in its last sector; with its list, all 300 of them.
    const std::string hello = pattern_bytes(300, 1);
    const std::string rounded = hello.substr(0, hello.find_last_not_of('\0') + 1);
    const Case cases[] = {
        {{"-p", "HELLO.COM", "M048GAMES.ROM"}, 0, rounded, ""},
        {{"--print=HELLO.COM", "-c", list, "M048GAMES.ROM"}, 0, hello, ""},
        {{"-p", "BIG.BAS", "M048GAMES.ROM"}, 0, pattern_bytes(20000, 2), ""},
        {{"-p", "NONE.COM", "M048GAMES.ROM"},
         1,
         "",
         "romdir: M048GAMES.ROM: no entry is named NONE.COM\n"},
        {{"-p", "hello.com", "M048GAMES.ROM"},
         1,
         "",
         "romdir: M048GAMES.ROM: no entry is named hello.com; names are compared with letter "
         "case: entry 2 is named HELLO.COM; --ignore-case ignores it\n"},
        {{"-i", "-p", "hello.com", "M048GAMES.ROM"}, 0, rounded, ""},
        {{"-i", "-p", "NONE.COM", "M048GAMES.ROM"},
         1,
         "",
         "romdir: M048GAMES.ROM: no entry is named NONE.COM whatever the case\n"},
        {{"-p", "A.COM", "TWINS.ROM"},
         1,
         "",
         "romdir: TWINS.ROM: entries 1 and 2 are both named A.COM; print one by its number: #1 "
         "or #2\n"},
        // rompack placed the shorter one last.
        {{"-p", "#1", "TWINS.ROM"}, 0, "two!", ""},
        {{"--print=#2", "TWINS.ROM"}, 0, "one", ""},
        {{"-p", "#3", "TWINS.ROM"},
         1,
         "",
         "romdir: TWINS.ROM: no entry #3: entries 1 and 2 are used\n"},
        {{"-p", "#1", "NUM.ROM"},
         0,
         "bbbbb",
         "romdir: NUM.ROM: warning: #1 is an entry's number; entry 2, named #1, is #2\n"},
        {{"-p", "#2", "NUM.ROM"}, 0, "n", ""},
        {{"-p", "A.COM", "ERASED.BIN"},
         1,
         "",
         "romdir: ERASED.BIN: no image: erased (every byte is 0xFF)\n"},
        {{"-p", "A.COM", "missing.rom"}, 2, "", "romdir: missing.rom: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        const RunResult result = romdir(c.args);
        EXPECT_EQ(result.exit_status, c.exit_status);
        EXPECT_TRUE(result.out == c.out) << result.out.size() << " bytes";
        EXPECT_EQ(result.err, c.err);
    }
    // A program larger than standard output's buffer comes through whole.
    const std::string huge = pattern_bytes(100000, 5);
    const RunResult printed = romdir({"-c", pack_files("M048HUGE", {{"HUGE.BIN", huge}}, "huge"),
                                      "-p", "HUGE.BIN", "M048HUGE.ROM"});
    EXPECT_EQ(printed.exit_status, 0) << printed.err;
    EXPECT_TRUE(printed.out == huge) << printed.out.size() << " bytes";
#ifndef _WIN32
    // Not to a terminal, unless forced.
    testing::RunOptions to_a_terminal;
    to_a_terminal.stdout_terminal = true;
    RunResult result = testing::run_in(dir.path(), ROMDIR_BINARY,
                                       {"-p", "HELLO.COM", "M048GAMES.ROM"}, to_a_terminal);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err,
              "romdir: standard output is a terminal; a program's bytes are written there only "
              "with --force\n");
    result = testing::run_in(dir.path(), ROMDIR_BINARY, {"-fp", "HELLO.COM", "M048GAMES.ROM"},
                             to_a_terminal);
    EXPECT_EQ(result.exit_status, 0) << result.err;
#endif
}

TEST_F(Romdir, SaysWhatChangedFromOneImageToAnother) {
    pack_files("M048OLD", {{"A.COM", "one"}, {"B.COM", pattern_bytes(5000, 3)}, {"C.COM", "gone"}},
               "old");
    pack_files("M048NEW",
               {{"B.COM", pattern_bytes(5000, 3)}, {"A.COM", "one, and more"}, {"D.COM", "new"}},
               "new");
    pack_files("M049BIG", {{"A.COM", "one"}, {"B.COM", pattern_bytes(5000, 3)}, {"C.COM", "gone"}},
               "big");
    std::string damaged = dir.read("M048OLD.ROM");
    damaged[200000] = 1;
    dir.write("damaged.rom", damaged);
    pack_files(
        "M048GROW1",
        {{"A.COM", pattern_bytes(3000, 1)}, {"B.COM", pattern_bytes(4000, 2)}, {"C.COM", "c"}},
        "grow1");
    pack_files(
        "M048GROW2",
        {{"A.COM", pattern_bytes(6000, 1)}, {"B.COM", pattern_bytes(4000, 2)}, {"C.COM", "c"}},
        "grow2");
    dir.write("ONES.BIN", std::string(600000, '\x01'));
    dir.write("ONES2.BIN", std::string(600000, '\x01'));
    dir.write("TWOS.BIN", std::string(600000, '\x02'));
    dir.write("SHORT.BIN", dir.read("M048OLD.ROM").substr(0, 262000));
    dir.write("SHORT2.BIN", dir.read("SHORT.BIN"));
    // Larger than romdir reads, 8 MiB, by 10 bytes; and one that ends a
    // byte past it, which romdir sees end.
    const std::size_t past = (std::size_t{8} << 20) + 1;
    dir.write("HUGE1.BIN", std::string(past + 10, '\x03'));
    dir.write("HUGE2.BIN", std::string(past + 10, '\x03'));
    dir.write("EDGE.BIN", std::string(past, '\x03'));
    // The old image read back from a chip of twice its size: erased after
    // it, the image again, or another byte beyond it.
    const std::string old = dir.read("M048OLD.ROM");
    dir.write("READBACK.BIN", old + std::string(262144, '\xFF'));
    dir.write("MIRROR.BIN", old + old);
    std::string beyond = old + std::string(262144, '\xFF');
    beyond[0x40123] = 0;
    dir.write("BEYOND.BIN", beyond);
    struct Case {
        std::vector<std::string> args;
        int exit_status;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {{"-d", "M048OLD.ROM", "M048OLD.ROM"}, 0, {"M048OLD.ROM and M048OLD.ROM are the same"}},
        // A.COM, the smallest mod 4096, went last in the old image; D.COM in the new one.
        {{"--diff", "M048OLD.ROM", "M048NEW.ROM"},
         1,
         {"moved B.COM: from entry 2 of M048OLD.ROM (sector 32) to entry 1 of M048NEW.ROM "
          "(sector 0)\n"
          "changed A.COM: first at offset 0x00003 of the program, entry 3 of M048OLD.ROM "
          "(sector 96), "
          "entry 2 of M048NEW.ROM (sector 64)\n"
          "added D.COM: entry 3 of M048NEW.ROM (sector 96)\n"
          "removed C.COM: entry 1 of M048OLD.ROM (sector 0)\n"
          "M048OLD.ROM and M048NEW.ROM differ: 1 added, 1 removed, 1 changed, 1 moved\n"}},
        // Another mode, the same programs in the same places.
        {{"-d", "M048OLD.ROM", "M049BIG.ROM"},
         1,
         {"M049BIG.ROM: M049 image, sound, 524288 bytes",
          "M048OLD.ROM and M049BIG.ROM hold the same programs, but differ at offset 0x3FE01, "
          "outside them"}},
        // A damaged image is said as its listing says it, and compared by its bytes.
        {{"-d", "M048OLD.ROM", "damaged.rom"},
         1,
         {"damaged.rom: 1 byte after entry 3 that must be zero is not, the first at offset "
          "0x30D40\n",
          "M048OLD.ROM and damaged.rom differ at offset 0x30D40\n"}},
        // The common change: a program grows and pushes the later ones on.
        {{"-d", "M048GROW1.ROM", "M048GROW2.ROM"},
         1,
         {"changed A.COM: first at offset 0x00BB8 of the program",
          "moved B.COM: from entry 2 of M048GROW1.ROM (sector 32) to entry 2 of M048GROW2.ROM "
          "(sector 64)",
          "M048GROW1.ROM and M048GROW2.ROM differ: 1 changed, 2 moved\n"}},
        // Files that are no images: their bytes' own verdict, as cmp gives it.
        {{"-d", "ONES.BIN", "TWOS.BIN"},
         1,
         {"ONES.BIN: no image: not one entry of the directories of its first 262144 or 524288 "
          "bytes keeps to the format; 600000 bytes, ",
          "ONES.BIN and TWOS.BIN differ at offset 0x00000\n"}},
        {{"-d", "ONES.BIN", "ONES2.BIN"}, 1, {"ONES.BIN and ONES2.BIN are the same\n"}},
        {{"-d", "HUGE1.BIN", "HUGE2.BIN"},
         1,
         {"HUGE1.BIN and HUGE2.BIN are the same in their first 8388609 bytes, and romdir reads "
          "no further\n"}},
        {{"-d", "EDGE.BIN", "HUGE1.BIN"},
         1,
         {"EDGE.BIN and HUGE1.BIN differ at offset 0x800001, where EDGE.BIN ends (8388609 "
          "bytes; HUGE1.BIN 8388619 bytes)\n"}},
        {{"-d", "M048OLD.ROM", "SHORT.BIN"},
         1,
         {"SHORT.BIN: no image: size is 262000 bytes, not 262144 (M048) or 524288 (M049); ",
          "M048OLD.ROM and SHORT.BIN differ at offset 0x3FF70, where SHORT.BIN ends (262000 "
          "bytes; M048OLD.ROM 262144 bytes)\n"}},
        // Did the chip take the image? Yes, whatever its size, when the rest
        // is erased or the image again; any other byte beyond it is no.
        {{"-d", "M048OLD.ROM", "READBACK.BIN"},
         0,
         {"M048OLD.ROM and READBACK.BIN hold the same image; the rest of READBACK.BIN, 262144 "
          "bytes, is erased\n"}},
        {{"-d", "MIRROR.BIN", "M048OLD.ROM"},
         0,
         {"MIRROR.BIN and M048OLD.ROM hold the same image; the rest of MIRROR.BIN, 262144 bytes, "
          "repeats it\n"}},
        {{"-d", "M048OLD.ROM", "BEYOND.BIN"},
         1,
         {"BEYOND.BIN: the rest is neither erased nor a repeat of the image from offset "
          "0x40123\n",
          "M048OLD.ROM and BEYOND.BIN hold the same image; the rest of BEYOND.BIN, 262144 bytes, "
          "is neither erased nor a repeat of it from offset 0x40123\n"}},
        {{"-d", "M048NEW.ROM", "READBACK.BIN"},
         1,
         {"M048NEW.ROM and READBACK.BIN differ: 1 added, 1 removed, 1 changed, 1 moved\n"}},
        {{"-d", "SHORT.BIN", "SHORT2.BIN"}, 1, {"SHORT.BIN and SHORT2.BIN are the same\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[2]);
        const RunResult result = romdir(c.args);
        EXPECT_EQ(result.exit_status, c.exit_status) << result.out << result.err;
        for (const std::string& line : c.lines) {
            EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
        }
    }
    // Every key of a change, null where it does not apply.
    const RunResult json = romdir({"-jd", "M048OLD.ROM", "M048NEW.ROM"});
    EXPECT_EQ(json.exit_status, 1);
    for (const char* field :
         {"\"same\": false",
          "{\"change\": \"added\", \"name\": \"D.COM\", \"old_entry\": null, \"old_sector\": "
          "null, \"new_entry\": 3, \"new_sector\": 96, \"offset\": null}",
          "{\"change\": \"changed\", \"name\": \"A.COM\", \"old_entry\": 3, \"old_sector\": 96, "
          "\"new_entry\": 2, \"new_sector\": 64, \"offset\": 3}",
          "{\"change\": \"moved\", \"name\": \"B.COM\", \"old_entry\": 2, \"old_sector\": 32, "
          "\"new_entry\": 1, \"new_sector\": 0, \"offset\": null}",
          "\"elsewhere\": null"}) {
        EXPECT_NE(json.out.find(field), std::string::npos) << field << "\n" << json.out;
    }
    // A file that cannot be read: said on standard error, and a whole
    // document all the same.
    EXPECT_EQ(romdir({"-d", "M048OLD.ROM", "none.rom"}).exit_status, 2);
    const RunResult unread = romdir({"-jd", "M048OLD.ROM", "none.rom"});
    EXPECT_EQ(unread.exit_status, 2);
    EXPECT_EQ(unread.err, "romdir: none.rom: No such file or directory\n");
    EXPECT_NE(unread.out.find("\"new\": {\"path\": \"none.rom\", \"kind\": null, \"size\": null"),
              std::string::npos)
        << unread.out;
    EXPECT_NE(unread.out.find("\"error\": \"No such file or directory\"}"), std::string::npos)
        << unread.out;
    EXPECT_EQ(unread.out.substr(unread.out.size() - 2), "}\n");
    const RunResult chip = romdir({"-jd", "M048OLD.ROM", "READBACK.BIN"});
    EXPECT_EQ(chip.exit_status, 0);
    EXPECT_NE(chip.out.find("\"same\": false,\n \"same_image\": true"), std::string::npos)
        << chip.out;
    EXPECT_NE(chip.out.find("\"read_back\": {\"image_size\": 262144"), std::string::npos)
        << chip.out;
    // Files that are no images are compared by their bytes.
    const RunResult large = romdir({"-jd", "ONES.BIN", "TWOS.BIN"});
    EXPECT_NE(large.out.find("\"same\": false"), std::string::npos) << large.out;
    EXPECT_NE(large.out.find("\"offset\": 0,"), std::string::npos) << large.out;
}

// The lines of `text`.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// A problem's text as a JSON string holds it.
std::string as_json(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        escaped += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
    }
    return "\"" + escaped + "\"";
}

TEST_F(Romdir, SaysWhatComesOffTheBenchOnOneScreen) {
    // What an EPROM programmer reads back, and rompack's own corner images:
    // each said first for what it is, in a few lines, with its whole story
    // in the JSON.
    std::mt19937 random(2027);
    const auto noise = [&](std::size_t size) {
        std::string bytes(size, '\0');
        for (char& b : bytes) {
            b = static_cast<char>(random());
        }
        return bytes;
    };
    pack_files("M048T4", {{"A.COM", pattern_bytes(5000, 1)}, {"B.COM", pattern_bytes(300, 2)}},
               "t4");
    const std::string image = dir.read("M048T4.ROM");
    dir.write("ERASED.BIN", std::string(262144, '\xFF'));
    dir.write("ZERO.BIN", std::string(262144, '\0'));
    dir.write("NOISE48.BIN", noise(262144));
    dir.write("NOISE49.BIN", noise(524288));
    dir.write("RB512.BIN", image + std::string(262144, '\xFF'));
    dir.write("TWICE.BIN", image + image);
    std::string beyond = image + std::string(262144, '\xFF');
    beyond[0x50000] = 'x';
    dir.write("BEYOND.BIN", beyond);
    // Two programs of the same length: a tie; one file named twice, as
    // HELLO.COM and ./HELLO.COM: twins, and a tie too.
    pack_files("M048TIE", {{"A.COM", "x\n"}, {"B.COM", "x\n"}}, "tie");
    pack_files("M048TWIN", {{"HELLO.COM", "hello"}, {"./HELLO.COM", "hello"}}, "twin");
    // Bit 7 of byte 2 cleared in every entry but the first: more problems
    // than a screen.
    pack("M048MANY", std::vector<std::size_t>(32, 100));
    std::string many = dir.read("M048MANY.ROM");
    for (std::size_t k = 1; k < 32; ++k) {
        many[262144 - 512 + 16 * k + 2] = static_cast<char>(many[262144 - 512 + 16 * k + 2] & 0x7F);
    }
    many[300] = 1;  // in the first fill
    dir.write("MANY.ROM", many);
    struct Case {
        const char* file;
        int exit_status;
        std::string first_line;  // after "FILE: "
    };
    const Case cases[] = {
        {"ERASED.BIN", 1, "erased (every byte is 0xFF), 262144 bytes, CRC-32 b7094978"},
        {"ZERO.BIN", 1, "all zero (every byte is 0x00), 262144 bytes, CRC-32 e20eea22"},
        {"NOISE48.BIN", 1,
         "no image: not one of the 32 entries of its directory keeps to the format; 262144 "
         "bytes, CRC-32 "},
        {"NOISE49.BIN", 1,
         "no image: not one of the 64 entries of its directory keeps to the format; 524288 "
         "bytes, CRC-32 "},
        {"RB512.BIN", 0, "M048 image, sound, in the first 262144 bytes (CRC-32 "},
        {"TWICE.BIN", 0, "M048 image, sound, in the first 262144 bytes (CRC-32 "},
        {"BEYOND.BIN", 1, "M048 image, sound, in the first 262144 bytes (CRC-32 "},
        {"M048TIE.ROM", 0, "M048 image, sound, 262144 bytes, CRC-32 "},
        {"M048TWIN.ROM", 0, "M048 image, sound, 262144 bytes, CRC-32 "},
        {"MANY.ROM", 1, "M048 image with 32 problems, 262144 bytes, CRC-32 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult listed = romdir({c.file});
        EXPECT_EQ(listed.exit_status, c.exit_status) << listed.out;
        const std::vector<std::string> lines = lines_of(listed.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].find(c.file + std::string(": ") + c.first_line), 0u) << lines[0];
        // A screen, but for the table of an image of 32 programs.
        EXPECT_LE(lines.size(), std::string_view(c.file) == "MANY.ROM" ? 34u + 21u : 24u)
            << listed.out;
        // Every problem in the JSON document, which is whole: as many as
        // --all-problems says, or the one reason that a file is no image.
        const RunResult all = romdir({"--all-problems", c.file});
        const RunResult json = romdir({"--json", c.file});
        EXPECT_EQ(json.exit_status, c.exit_status);
        EXPECT_EQ(json.out.substr(0, 5), "[\n  {");
        EXPECT_EQ(json.out.substr(json.out.size() - 4), "}\n]\n");
        const std::size_t from = json.out.find("\"problems\": [") + 13;
        const std::string items = json.out.substr(from, json.out.find("], \"warnings\"") - from);
        std::size_t in_json = items.empty() ? 0 : 1;
        for (std::size_t at = 0; (at = items.find("\", \"", at)) != std::string::npos; ++at) {
            ++in_json;
        }
        std::size_t said = 0;
        const std::string lead = std::string(c.file) + ": ";
        const std::vector<std::string> all_lines = lines_of(all.out);
        for (std::size_t k = 1; k < all_lines.size(); ++k) {
            if (all_lines[k].starts_with(lead) && !all_lines[k].starts_with(lead + "warning: ")) {
                ++said;
                EXPECT_NE(items.find(as_json(all_lines[k].substr(lead.size()))), std::string::npos)
                    << all_lines[k];
            }
        }
        if (json.out.find("\"kind\": \"image\"") != std::string::npos) {
            EXPECT_EQ(in_json, said) << items;
        } else {
            EXPECT_EQ(in_json, 1u) << items;
            EXPECT_EQ(items.find("\"no image: "), 0u) << items;
            EXPECT_EQ(all_lines.size(), 1u) << all.out;
        }
    }
    // MANY.ROM: 20 problems shown, then how many more.
    const std::string many_text = romdir({"MANY.ROM"}).out;
    EXPECT_NE(many_text.find("MANY.ROM: 12 more problems, which --all-problems shows\n"),
              std::string::npos)
        << many_text;

    // Did the chip take the image? The rest of a larger chip, erased or a
    // repeat, is no difference; a byte beyond that is either is.
    for (const auto& [file, status] : std::vector<std::pair<std::string, int>>{
             {"RB512.BIN", 0}, {"TWICE.BIN", 0}, {"BEYOND.BIN", 1}}) {
        const RunResult diff = romdir({"--diff", "M048T4.ROM", file});
        EXPECT_EQ(diff.exit_status, status) << diff.out;
        EXPECT_LE(lines_of(diff.out).size(), 4u) << diff.out;
        EXPECT_NE(diff.out.find("M048T4.ROM and " + file + " hold the same image; the rest of " +
                                file + ", 262144 bytes, "),
                  std::string::npos)
            << diff.out;
    }
    EXPECT_EQ(romdir({"--compare", "t4/list.txt", "RB512.BIN"}).exit_status, 0);

    // The tie and the twins come back as they went in, and rebuild.
    RunResult result = romdir({"--extract", "tie-out", "M048TIE.ROM"});
    EXPECT_EQ(result.exit_status, 0) << result.out;
    EXPECT_EQ(dir.read("tie-out/A.COM"), "x\n");
    EXPECT_EQ(dir.read("tie-out/B.COM"), "x\n");
    EXPECT_EQ(dir.read("tie-out/M048TIE.list"), "M048TIE.ROM\nA.COM\nB.COM\n");
    result = romdir({"--extract", "twin-out", "M048TWIN.ROM"});
    EXPECT_EQ(result.exit_status, 0) << result.out;
    EXPECT_EQ(dir.read("twin-out/M048TWIN.list"), "M048TWIN.ROM\n2/HELLO.COM\nHELLO.COM\n");
    EXPECT_EQ(dir.read("twin-out/HELLO.COM"), "hello");
    EXPECT_EQ(dir.read("twin-out/2/HELLO.COM"), "hello");
    for (const char* rebuilt : {"M048TIE", "M048TWIN"}) {
        const std::string before = dir.read(std::string(rebuilt) + ".ROM");
        const std::string folder = std::string_view(rebuilt) == "M048TIE" ? "tie-out" : "twin-out";
        EXPECT_EQ(run(ROMPACK_BINARY, {folder + "/" + rebuilt + ".list"}).exit_status, 0);
        EXPECT_TRUE(dir.read(std::string(rebuilt) + ".ROM") == before) << rebuilt;
    }
    result = romdir({"-p", "HELLO.COM", "M048TWIN.ROM"});
    EXPECT_EQ(result.err,
              "romdir: M048TWIN.ROM: entries 1 and 2 are both named HELLO.COM; print one by its "
              "number: #1 or #2\n");
}

TEST_F(Romdir, WarnsOfNamesTheMachineCannotTellApart) {
    // rompack writes such images, as its entries are compared as text: a
    // warning, and the status stays that of a sound image.
    const Bytes image =
        testing::build_image_of_names({"HELLO.COM", "OTHER.COM", "HELLO.COM", "hello.com"});
    dir.write("M048TWINS.ROM", std::string(image.begin(), image.end()));
    RunResult result = romdir({"M048TWINS.ROM"});
    EXPECT_EQ(result.exit_status, 0) << result.out;
    for (const char* line :
         {"M048TWINS.ROM: warning: entries 1 and 3 are both named HELLO.COM: the machine finds "
          "only the first\n",
          "M048TWINS.ROM: warning: entries 1 and 4 are named HELLO.COM and hello.com, alike but "
          "for letter case: the machine finds only the first\n"}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << result.out;
    }
    result = romdir({"-j", "M048TWINS.ROM"});
    EXPECT_NE(result.out.find("\"warnings\": [\"entries 1 and 3 are both named HELLO.COM: the "
                              "machine finds only the first\", \"entries 1 and 4"),
              std::string::npos)
        << result.out;
}

TEST_F(Romdir, NeverReplacesItsInputsOrWhatItWrote) {
    // A holds a program named like itself and one named like B; B and C hold
    // H.COM, and C holds h.com too (made here: Windows could not tell the two
    // program files apart for rompack), which goes into a folder of its own.
    pack_files("M048A.ROM", {{"M048A.ROM", "first"}, {"M048B.ROM", "second"}}, "a");
    pack_files("M048B.ROM", {{"H.COM", "from B"}}, "b");
    const Bytes c = build_image("M048", {{"H.COM", Bytes{'f', 'r', 'o', 'm', ' ', 'C', 1}, -1},
                                         {"h.com", Bytes{'l', 'o', 'w', 'e', 'r'}, -1}})
                        .value_or_throw<InputError>()
                        .bytes();
    dir.write("M048C.ROM", std::string(c.begin(), c.end()));
    const auto before = dir.snapshot();
    const RunResult result =
        romdir({"--extract", ".", "--force", "M048A.ROM", "M048B.ROM", "M048C.ROM"});
    EXPECT_EQ(result.exit_status, 1) << result.err;
    // In A, M048A.ROM has the smaller length mod 4096 and was placed last.
    const std::vector<std::string> lines{
        "M048A.ROM: entry 1: M048B.ROM is one of this run's inputs; not extracted",
        "M048A.ROM: entry 2: M048A.ROM is one of this run's inputs; not extracted",
        "M048B.ROM: wrote H.COM, 6 bytes",
        "M048C.ROM: entry 1: H.COM was written in this run already, from entry 1 of M048B.ROM; "
        "not extracted",
        "M048C.ROM: wrote " + testing::native("2/h.com") + ", 5 bytes",
    };
    for (const std::string& line : lines) {
        EXPECT_NE(result.out.find(line + "\n"), std::string::npos) << line << "\n" << result.out;
    }
    EXPECT_EQ(dir.changes_since(before), "added 2\nadded 2/h.com\nadded H.COM\nadded M048B.list\n")
        << result.out;
    EXPECT_EQ(dir.read("H.COM"), "from B");
}

TEST_F(Romdir, NeverReplacesTheProgramsOfTheListItComparesWith) {
    // A damaged read-back of g's image, extracted into g itself with the
    // list: the programs the list names were read, and stay as they are.
    const std::string list = pack_files(
        "M048GAMES", {{"HELLO.COM", pattern_bytes(300, 1)}, {"BIG.BAS", pattern_bytes(20000, 2)}},
        "g");
    std::string readback = dir.read("M048GAMES.ROM");
    readback[30] ^= 1;
    dir.write("READBACK.BIN", readback);
    const auto before = dir.snapshot();
    const RunResult result =
        romdir({"--compare", list, "--extract", "g", "--force", "READBACK.BIN"});
    EXPECT_EQ(result.exit_status, 1) << result.err;
    const std::vector<std::string> lines{
        "READBACK.BIN: entry 1: " + testing::native("g/BIG.BAS") +
            " is one of this run's inputs; not extracted",
        "READBACK.BIN: entry 2: " + testing::native("g/HELLO.COM") +
            " is one of this run's inputs; not extracted",
        "READBACK.BIN: no list written, as not every program was extracted",
        "READBACK.BIN: differs from the image of " + list +
            " at offset 0x0001E, in entry 1 (BIG.BAS)",
    };
    for (const std::string& line : lines) {
        EXPECT_NE(result.out.find(line + "\n"), std::string::npos) << line << "\n" << result.out;
    }
    EXPECT_EQ(dir.changes_since(before), "") << result.out;

    // By identity too: another name of a program file is turned away.
    std::filesystem::create_directory(dir.path() / "other");
    std::error_code no_hard_links;
    std::filesystem::create_hard_link(dir.path() / "g" / "HELLO.COM",
                                      dir.path() / "other" / "HELLO.COM", no_hard_links);
    if (!no_hard_links) {
        const auto linked = dir.snapshot();
        const RunResult again =
            romdir({"--compare", list, "--extract", "other", "--force", "READBACK.BIN"});
        EXPECT_NE(again.out.find("entry 2: " + testing::native("other/HELLO.COM") +
                                 " is one of this run's inputs; not extracted\n"),
                  std::string::npos)
            << again.out;
        EXPECT_EQ(dir.changes_since(linked), "added other/BIG.BAS\n") << again.out;
    }
}

TEST_F(Romdir, ExtractsEachImageAndSaysWhatItWrote) {
    const std::string list = pack("M048GAMES", {300, 20000});
    RunResult result = romdir({"--extract=out", "M048GAMES.ROM"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_NE(result.out.find("M048GAMES.ROM: wrote " + testing::native("out/P1.BIN") +
                              ", 20000 bytes\n"
                              "M048GAMES.ROM: wrote " +
                              testing::native("out/P0.BIN") +
                              ", 300 bytes\n"
                              "M048GAMES.ROM: wrote " +
                              testing::native("out/M048GAMES.list") +
                              ", the list that rebuilds this image\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(dir.read("out/M048GAMES.list"), "M048GAMES.ROM\nP1.BIN\nP0.BIN\n");

    // Again: every file is there, and nothing is replaced without --force.
    const auto before = dir.snapshot();
    result = romdir({"--extract", "out", "M048GAMES.ROM"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.out.find("M048GAMES.ROM: entry 1: " + testing::native("out/P1.BIN") +
                              " exists; not overwritten without --force\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("M048GAMES.ROM: no list written, as not every program was "
                              "extracted\n"),
              std::string::npos);
    EXPECT_EQ(dir.changes_since(before), "");
}

TEST_F(Romdir, RebuildsWhatRompackWroteForRandomJobs) {
    // rompack, then romdir --extract, then rompack on the list it wrote: the
    // same image, and the same report as romdir's listing.
    std::mt19937_64 random(7);
#ifdef _WIN32
    const int jobs = 6;  // each run starts a program under wine
#else
    const int jobs = 40;
#endif
    for (int round = 0, done = 0; done < jobs && round < 10 * jobs; ++round) {
        testing::RandomJob job = testing::random_job(random);
        std::vector<FileContent> programs = job.programs;
        try {
            const BuiltImage built =
                build_image(job.modus, std::move(programs)).value_or_throw<InputError>();
            SCOPED_TRACE("round " + std::to_string(round));
            std::filesystem::remove_all(dir.path() / "src");
            std::filesystem::remove_all(dir.path() / "out");
            // Twins from folders of their own, as a list gives them.
            std::vector<std::pair<std::string, std::string>> files;
            std::set<std::string> names;
            for (const FileContent& program : job.programs) {
                std::string folded = program.filename;
                std::transform(folded.begin(), folded.end(), folded.begin(),
                               [](char c) { return static_cast<char>(std::toupper(c)); });
                const std::string folder =
                    names.insert(folded).second ? "" : "t" + std::to_string(files.size()) + "/";
                files.emplace_back(folder + program.filename,
                                   std::string(program.content.begin(), program.content.end()));
            }
            const std::string image = job.modus + "JOB.ROM";
            pack_files(job.modus + "JOB", files);
            const std::string original = dir.read(image);
            const RunResult listed = romdir({"--extract", "out", image});
            EXPECT_EQ(listed.exit_status, 0) << listed.out;
            const std::string free =
                std::to_string(testing::free_blocks_as_read(built, job.modus)) + "/" +
                (job.modus == "M048" ? "64" : "128") + " blocks";
            EXPECT_NE(listed.out.find(free + " free"), std::string::npos) << free << listed.out;
            const RunResult rebuilt = run(ROMPACK_BINARY, {"out/" + job.modus + "JOB.list"});
            EXPECT_EQ(rebuilt.exit_status, 0) << rebuilt.out;
            EXPECT_NE(rebuilt.out.find("There are " + free), std::string::npos) << rebuilt.out;
            EXPECT_TRUE(dir.read(image) == original) << "the rebuilt image differs";
            ++done;
        } catch (const InputError&) {
            // too large for its mode
        }
    }
}

#ifndef _WIN32
TEST_F(Romdir, AnExtractionThatFailsLeavesNoPartialFileAndGoesOn) {
    // Under a file-size limit of 10000 bytes the 20000-byte program cannot be
    // written; the other one is, and a second image is still read.
    // Whether SIGXFSZ is ignored or at its default, the write fails and says so.
    pack("M048GAMES", {300, 20000});
    for (const bool ignored : {true, false}) {
        SCOPED_TRACE(ignored ? "SIGXFSZ ignored" : "SIGXFSZ at its default");
        std::filesystem::remove_all(dir.path() / "out");
        testing::RunOptions options;
        options.file_size_limit = 10000;
        if (ignored) {
            options.ignored_signals = {SIGXFSZ};
        }
        const auto before = dir.snapshot();
        const RunResult result =
            testing::run_in(dir.path(), ROMDIR_BINARY,
                            {"--extract", "out", "M048GAMES.ROM", "M048GAMES.ROM"}, options);
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.err,
                  "romdir: cannot write out/P1.BIN: File too large\n"
                  "romdir: cannot write out/P1.BIN: File too large\n");
        EXPECT_NE(result.out.find("M048GAMES.ROM: entry 1: out/P1.BIN could not be written; not "
                                  "extracted\n"),
                  std::string::npos)
            << result.out;
        EXPECT_EQ(dir.changes_since(before), "added out\nadded out/P0.BIN\n");
    }

    // Without the limit the same run mends it.
    const RunResult result = romdir({"--extract", "out", "--force", "M048GAMES.ROM"});
    EXPECT_EQ(result.exit_status, 0) << result.out;
    EXPECT_EQ(dir.read("out/P1.BIN"), pattern_bytes(20000, 4));
}

TEST_F(Romdir, TakesANameOnlyWhereNothingIsAndSaysSoOnceItIsOnTheDisk) {
    // renameat2 where the system has it, else a hard link, else a look and
    // a rename; each file forced to the disk once, and its folder once, after
    // the last of them and before the line that says they were written.
    pack("M048GAMES", {300, 20000});
    struct Case {
        const char* label;
        std::string failing;  // ROMPACK_TEST_FAIL
        const char* takes;    // the call that takes each name
        const char* forces;   // the call that forces each name to the disk
    };
    const Case cases[] = {
        {"in one step", "", "renameat2", "fsync folder"},
        {"without renameat2: a hard link", "renameat2:*:EINVAL", "link", "fsync folder"},
        {"with neither: a look, then a rename", "renameat2:*:EINVAL,link:*:EPERM", "rename",
         "fsync folder"},
        // A folder that may be written but not read (whose open is refused
        // here, as root reads any): its whole file system is forced.
        {"in a drop box", "openfolder:*:EACCES", "renameat2", "syncfs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(dir.path() / "out");
        std::filesystem::remove(dir.path() / "trace.txt");
        const testing::RunOptions options =
            testing::preloading_fail_call(c.failing, (dir.path() / "trace.txt").string());
        RunResult result = testing::run_in(dir.path(), ROMDIR_BINARY,
                                           {"--extract", "out", "M048GAMES.ROM"}, options);
        EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
        std::string steps = std::string(c.forces) + "\n";  // the new folder, in its own
        for (int file = 0; file < 3; ++file) {
            steps += "writev\nfsync file\n" + std::string(c.takes) + "\n";
        }
        EXPECT_EQ(dir.read("trace.txt"), steps + c.forces + "\nstdout\n");
        EXPECT_EQ(dir.read("out/P0.BIN"), pattern_bytes(300, 3));
        EXPECT_EQ(dir.read("out/M048GAMES.list"), "M048GAMES.ROM\nP1.BIN\nP0.BIN\n");

        // Again, with the files there: none is replaced.
        dir.write("out/P0.BIN", "mine");
        const auto before = dir.snapshot();
        result = testing::run_in(dir.path(), ROMDIR_BINARY, {"--extract", "out", "M048GAMES.ROM"},
                                 options);
        EXPECT_EQ(result.exit_status, 1) << result.err;
        EXPECT_NE(result.out.find("entry 2: out/P0.BIN exists; not overwritten without --force\n"),
                  std::string::npos)
            << result.out;
        EXPECT_EQ(dir.changes_since(before), "changed trace.txt\n");
    }

    // A rename that fails leaves nothing behind; the other files are written.
    std::filesystem::remove_all(dir.path() / "out");
    const testing::RunOptions options = testing::preloading_fail_call("renameat2:1");
    const auto before = dir.snapshot();
    const RunResult result =
        testing::run_in(dir.path(), ROMDIR_BINARY, {"--extract", "out", "M048GAMES.ROM"}, options);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err, "romdir: cannot create out/P1.BIN: Input/output error\n");
    EXPECT_EQ(dir.changes_since(before), "added out\nadded out/P0.BIN\n");
}

TEST_F(Romdir, WritesTheListOnlyOnceATwinsFolderIsOnTheDisk) {
    // Twins: the second goes into out/2. Each file is forced (fsync 2, 4),
    // each new folder into its parent (1, 3); out/2 is forced before the
    // list is written (5), out after it (7). Where out/2 cannot be forced,
    // its program may be undone, and no list names it.
    const Bytes twins = testing::build_image_of_names({"HELLO.COM", "HELLO.COM"});
    dir.write("M048TWINS.ROM", std::string(twins.begin(), twins.end()));
    const std::string trace = (dir.path() / "trace.txt").string();
    const RunResult clean =
        testing::run_in(dir.path(), ROMDIR_BINARY, {"--extract", "out", "M048TWINS.ROM"},
                        testing::preloading_fail_call("", trace));
    EXPECT_EQ(clean.exit_status, 0) << clean.out << clean.err;
    const std::string each = "writev\nfsync file\nrenameat2\n";
    EXPECT_EQ(dir.read("trace.txt"), "fsync folder\n" + each + "fsync folder\n" + each +
                                         "fsync folder\n" + each + "fsync folder\nstdout\n");
    std::filesystem::remove_all(dir.path() / "out");
    const RunResult failed =
        testing::run_in(dir.path(), ROMDIR_BINARY, {"--extract", "out", "M048TWINS.ROM"},
                        testing::preloading_fail_call("fsync:5"));
    EXPECT_EQ(failed.exit_status, 2);
    EXPECT_EQ(failed.err,
              "romdir: cannot force the folder of out/2/HELLO.COM to the disk: Input/output "
              "error\n");
    for (const char* line :
         {"M048TWINS.ROM: wrote out/HELLO.COM, 100 bytes\n",
          "M048TWINS.ROM: entry 2: out/2/HELLO.COM was written, but a power cut may undo it, as "
          "its folder could not be forced to the disk\n",
          "M048TWINS.ROM: no list written, as not every program was extracted\n"}) {
        EXPECT_NE(failed.out.find(line), std::string::npos) << line << failed.out;
    }
    EXPECT_FALSE(dir.exists("out/M048TWINS.list"));
}

TEST_F(Romdir, EveryStepThatFailsIsSaidAndLeavesNoHiddenFile) {
    // The image is looked at (the first stat), then standard output; the
    // image is opened, looked at and closed (the first close). The folder is
    // made and forced into its parent (the first fsync, the second close);
    // then for each program the target is looked at (the fifth stat), written,
    // forced (fsync 2, 3) and renamed into place, the first kept open, the
    // second closed (the third close); then the list (fsync 4, the fourth
    // close); then the folder is forced once (fsync 5, the fifth close) and
    // the first program closed (the sixth). What is said is what is true: a
    // file that stands whole under its name but whose folder is not on the
    // disk is neither "wrote" nor "could not be written".
    pack("M048GAMES", {300, 20000});
    struct Case {
        const char* label;
        std::string failing;
        std::string err;
        std::vector<std::string> said;  // lines of the listing
        std::string changes;
    };
    const std::string all_files = "added out\nadded out/P0.BIN\nadded out/P1.BIN\n";
    const std::string with_list =
        "added out\nadded out/M048GAMES.list\nadded out/P0.BIN\nadded out/P1.BIN\n";
    const Case cases[] = {
        {"the folder cannot be made",
         "mkdir:1:EACCES",
         "romdir: cannot create out: Permission denied\n",
         {"M048GAMES.ROM: nothing extracted: the folder out could not be made\n"},
         ""},
        {"the new folder cannot be forced into its parent",
         "fsync:1",
         "romdir: cannot force the folder of out to the disk: Input/output error\n",
         {"M048GAMES.ROM: nothing extracted: the folder out was made, but a power cut may undo "
          "it\n"},
         "added out\n"},
        {"the folder cannot be forced once its files are in it",
         "fsync:5",
         "romdir: cannot force the folder of out/P1.BIN to the disk: Input/output error\n",
         {"M048GAMES.ROM: entry 1: out/P1.BIN was written, but a power cut may undo it, as its "
          "folder could not be forced to the disk\n",
          "M048GAMES.ROM: entry 2: out/P0.BIN was written, but a power cut may undo it, as its "
          "folder could not be forced to the disk\n",
          "M048GAMES.ROM: the list: out/M048GAMES.list was written, but a power cut may undo "
          "it, as its folder could not be forced to the disk\n"},
         with_list},
        {"the folder cannot be closed once forced",
         "close:5",
         "romdir: cannot force the folder of out/P1.BIN to the disk: Input/output error\n",
         {"M048GAMES.ROM: entry 1: out/P1.BIN was written, but a power cut may undo it, as its "
          "folder could not be forced to the disk\n"},
         with_list},
        {"the program the folder was forced through cannot be closed",
         "close:6",
         "romdir: cannot close out/P1.BIN: Input/output error\n",
         {"M048GAMES.ROM: entry 1: out/P1.BIN was written and forced to the disk, but could not "
          "be closed\n",
          "M048GAMES.ROM: wrote out/P0.BIN, 300 bytes\n",
          "M048GAMES.ROM: wrote out/M048GAMES.list, the list that rebuilds this image\n"},
         with_list},
        {"a program cannot be closed",
         "close:3",
         "romdir: cannot close out/P0.BIN: Input/output error\n",
         {"M048GAMES.ROM: entry 2: out/P0.BIN was written, but could not be closed\n",
          "M048GAMES.ROM: wrote out/P1.BIN, 20000 bytes\n",
          "M048GAMES.ROM: no list written, as not every program was extracted\n"},
         all_files},
        {"a target cannot be looked at",
         "stat:5",
         "romdir: cannot tell whether out/P1.BIN is one of this run's inputs: Input/output "
         "error\n",
         {"M048GAMES.ROM: entry 1: cannot tell whether out/P1.BIN is one of this run's inputs; "
          "not extracted\n"},
         "added out\nadded out/P0.BIN\n"},
        {"a hidden name that cannot be removed after the link",
         "renameat2:*:EINVAL,unlink:1",
         "romdir: cannot create out/P1.BIN: Input/output error\n",
         {"M048GAMES.ROM: entry 1: out/P1.BIN could not be written; not extracted\n"},
         "added out\nadded out/P0.BIN\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(dir.path() / "out");
        const auto before = dir.snapshot();
        const RunResult result =
            testing::run_in(dir.path(), ROMDIR_BINARY, {"--extract", "out", "M048GAMES.ROM"},
                            testing::preloading_fail_call(c.failing));
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.err, c.err);
        for (const std::string& line : c.said) {
            EXPECT_NE(result.out.find(line), std::string::npos) << line << result.out;
        }
        // The list is said to be written only where it is on the disk.
        EXPECT_EQ(result.out.find("rebuilds this image") != std::string::npos,
                  std::any_of(c.said.begin(), c.said.end(),
                              [](const std::string& line) {
                                  return line.find("rebuilds this image") != std::string::npos;
                              }))
            << result.out;
        EXPECT_EQ(dir.changes_since(before), c.changes);
    }
}

#ifdef FAIL_ALLOC_LIBRARY
TEST_F(RealProgramSweep, AnAllocationThatFailsAnywhereIsSaidOnceAndLeavesNoHalfOfWhatWasBegun) {
    // Each allocation of the real programs failed in turn, as memory that
    // runs out then: the run says "out of memory" and nothing else, never a
    // success line or half a listing or document beside it; or, where the
    // C library copes, it runs as it would have.
    if (testing::under_address_sanitizer) {
        GTEST_SKIP() << "the preloaded allocator would go around AddressSanitizer's";
    }
    const std::vector<RealJob> cases = real_program_jobs();
    const std::string count_file = (dir.path() / "allocations").string();
    for (const RealJob& c : cases) {
        SCOPED_TRACE(c.args.front());
        testing::RunOptions counting;
        counting.environment = {std::string("LD_PRELOAD=") + FAIL_ALLOC_LIBRARY,
                                "ROMPACK_TEST_ALLOC_COUNT=" + count_file};
        counting.stdout_path = c.stdout_path;
        testing::RunOptions plain;
        plain.stdout_path = c.stdout_path;
        const RunResult clean = testing::run_in(dir.path(), c.binary, c.args, plain);
        ASSERT_EQ(testing::run_in(dir.path(), c.binary, c.args, counting).out, clean.out);
        const long allocations = std::stol(dir.read("allocations"));
        ASSERT_GT(allocations, 10);
        int failed = 0;
        for (long k = 1; k <= allocations; ++k) {
            testing::RunOptions options;
            options.environment = {std::string("LD_PRELOAD=") + FAIL_ALLOC_LIBRARY,
                                   "ROMPACK_TEST_FAIL_ALLOC=" + std::to_string(k)};
            options.stdout_path = c.stdout_path;
            const RunResult result = testing::run_in(dir.path(), c.binary, c.args, options);
            const std::string label = "allocation " + std::to_string(k);
            if (result.exit_status == 2) {
                ++failed;
                // One line: memory ran out where the run was, or a file could
                // not be read for want of it (the file layer's reason).
                const std::string lead = std::string(c.name) + ": ";
                EXPECT_EQ(result.err.find(lead), 0u) << label << result.err;
                // To a full disk, an image that could not be read for want of
                // memory is said, and then the output that could not be written.
                const auto lines = std::count(result.err.begin(), result.err.end(), '\n');
                EXPECT_TRUE(lines == 1 ||
                            (c.stdout_path && lines == 2 &&
                             result.err.ends_with(lead + "cannot write to standard output: No "
                                                         "space left on device\n")))
                    << label << result.err;
                const bool ran_out = result.err == lead + "out of memory\n";
                const bool unwritten =
                    c.stdout_path && result.err.ends_with(": No space left on device\n");
                EXPECT_TRUE(ran_out || unwritten ||
                            result.err.ends_with(": Cannot allocate memory\n"))
                    << label << result.err;
                // A JSON document whole, the failure in it, or nothing at
                // all; else nothing of what was begun when memory ran out,
                // and never a success line.
                if (c.args.front() == "--json" && !c.stdout_path) {
                    if (!result.out.empty()) {
                        EXPECT_EQ(result.out.substr(0, 2), "[\n") << label;
                        EXPECT_EQ(result.out.substr(result.out.size() - 4), "}\n]\n") << label;
                        EXPECT_NE(result.out.find("\"error\": \"Cannot allocate memory\"}"),
                                  std::string::npos)
                            << label;
                    }
                } else if (ran_out || c.binary == std::string(ROMPACK_BINARY)) {
                    EXPECT_EQ(result.out, "") << label;
                }
            } else {
                EXPECT_EQ(result.exit_status, clean.exit_status) << label << result.err;
                EXPECT_EQ(result.out, clean.out) << label;
            }
        }
        EXPECT_GT(failed, allocations / 2) << "most allocations are the programs' own";
    }
}
#endif

#ifdef FAIL_CALL_LIBRARY
TEST_F(RealProgramSweep, EveryCallOfTheRealProgramsThatFailsIsSaidOnce) {
    // Each call of each kind that the real programs make, on the POSIX path
    // and through standard output's buffer, failed in turn by a preloaded
    // library: the run says its failure on one line with status 2, never a
    // success beside it, and leaves every file as it was or whole in its new
    // form, nothing hidden; or, where the failure is one the run may take
    // (standard output's identity, which it need not know), it ends as it
    // would have.
    const std::vector<RealJob> cases = real_program_jobs();
    const std::string count_file = (dir.path() / ".calls").string();
    for (const RealJob& c : cases) {
        if (c.stdout_path) {
            continue;  // a standard output that fails at each write has a sweep of its own
        }
        SCOPED_TRACE(c.args.front());
        const auto before = dir.snapshot();
        const RunResult clean = run(c.binary, c.args);
        ASSERT_LE(clean.exit_status, 1) << clean.err;
        const auto after = dir.snapshot();
        dir.remove_added_since(before);
        testing::RunOptions counting = testing::preloading_fail_call("");
        counting.environment.push_back("ROMPACK_TEST_CALL_COUNT=" + count_file);
        ASSERT_EQ(testing::run_in(dir.path(), c.binary, c.args, counting).out, clean.out);
        std::istringstream counts(dir.read(".calls"));
        std::filesystem::remove(count_file);
        dir.remove_added_since(before);
        std::map<std::string, int> made;
        std::string kind;
        for (int count = 0; counts >> kind >> count;) {
            made[kind] = count;
        }
        // Fails closed: a kind that the library stops counting is swept 0 times.
        for (const char* kind_made : {"open", "read", "close", "stat"}) {
            EXPECT_GT(made[kind_made], 0) << kind_made;
        }
        for (const auto& [call, count] : made) {
            for (int n = 1; n <= count; ++n) {
                const std::string label = call + " " + std::to_string(n);
                const RunResult result =
                    testing::run_in(dir.path(), c.binary, c.args,
                                    testing::preloading_fail_call(call + ":" + std::to_string(n)));
                if (result.exit_status == 2) {
                    EXPECT_EQ(result.err.find(std::string(c.name) + ": "), 0u) << label;
                    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1)
                        << label << result.err;
                    EXPECT_EQ(result.out.find("has successfully been created"), std::string::npos)
                        << label;
                } else {
                    EXPECT_EQ(result.exit_status, clean.exit_status) << label << result.err;
                    EXPECT_EQ(result.out, clean.out) << label;
                }
                for (const auto& [path, bytes] : dir.snapshot()) {
                    if (path.find(".rompack-") != std::string::npos) {
                        EXPECT_NE(result.err.find("cannot remove"), std::string::npos)
                            << label << ": left behind: " << path;
                        continue;
                    }
                    const auto old = before.find(path);
                    const auto made_clean = after.find(path);
                    EXPECT_TRUE((old != before.end() && old->second == bytes) ||
                                (made_clean != after.end() && made_clean->second == bytes))
                        << label << ": " << path << " is neither as it was nor whole";
                }
                dir.remove_added_since(before);
                if (HasFailure()) {
                    return;
                }
            }
        }
    }
}
#endif

TEST_F(Romdir, AListsMessageIsHeldOnceWhateverTheNumberOfImages) {
    // A list of one deep path of 2 MiB, compared with sixteen images: the
    // list's message is held once and the document written one image at a
    // time, so that it fits in a space that sixteen copies would not.
    if (testing::under_address_sanitizer) {
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
    }
    pack("M048GAMES", {300, 20000});
    std::string deep = "M048DEEP\n";
    while (deep.size() < (2u << 20)) {
        deep += "a/";
    }
    dir.write("deep.txt", deep + "X.COM\n");
    std::vector<std::string> args{"--json", "--compare", "deep.txt"};
    args.insert(args.end(), 16, "M048GAMES.ROM");
    testing::RunOptions options;
    options.address_space_limit = 96ull << 20;
    const RunResult result = testing::run_in(dir.path(), ROMDIR_BINARY, args, options);
    EXPECT_EQ(result.exit_status, 1) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.substr(result.out.size() - 4), "}\n]\n");
    std::size_t images = 0;
    for (std::size_t at = result.out.find("does not exist or is not a file");
         at != std::string::npos; at = result.out.find("does not exist or is not a file", at + 1)) {
        ++images;
    }
    EXPECT_EQ(images, 16u);
}

TEST_F(Romdir, ReadsAPipe) {
    pack("M048GAMES", {300, 20000});
    const std::string image = dir.read("M048GAMES.ROM");
    const std::string fifo = (dir.path() / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
    });
    const RunResult result = romdir({"pipe"});
    writer.join();
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out.find("pipe: M048 image, sound, 262144 bytes"), 0u) << result.out;
}
#endif

TEST_F(Romdir, PrintsOneJsonDocumentForAllImages) {
    pack("M048GAMES", {300, 20000});
    const RunResult result = romdir({"--json", "M048GAMES.ROM", "M048GAMES.ROM"});
    EXPECT_EQ(result.exit_status, 0);
    const std::string& out = result.out;
    EXPECT_EQ(out.substr(0, 5), "[\n  {");
    EXPECT_EQ(out.substr(out.size() - 4), "}\n]\n");
    const std::string path = "{\"path\": \"M048GAMES.ROM\"";
    const std::size_t first = out.find(path);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find(path, first + 1), std::string::npos) << out;
    EXPECT_NE(out.find("\"name\": \"P0.BIN\", \"start_sector\": 160"), std::string::npos) << out;
    EXPECT_EQ(out.find("M048GAMES.ROM: "), std::string::npos) << "text lines in the JSON output";
}

TEST_F(Romdir, PrintsAWholeJsonDocumentWhenTheListFails) {
    // The list's error takes the comparison's place in every image; nothing
    // is extracted, and the status is the one the text would give.
    const std::string list = pack("M048GAMES", {300, 20000});
    dir.write("twice.txt", "M048GAMES\nsrc/P0.BIN\nsrc/P0.BIN\n");
    dir.write("latin1.txt", "M048GAMES\nJ\xF6rg.COM\n");
    std::filesystem::create_directory(dir.path() / "folder.txt");
    struct Case {
        const char* list;
        int exit_status;
        std::string error;
        std::string err;
    };
    const Case cases[] = {
        {"twice.txt", 1, "entries of twice.txt are not unique", ""},
        {"latin1.txt", 2, "latin1.txt:2: not valid UTF-8",
         "romdir: latin1.txt:2: not valid UTF-8\n"},
        {"folder.txt", 2, "cannot read list file folder.txt: Is a directory",
         "romdir: cannot read list file folder.txt: Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const auto before = dir.snapshot();
        const RunResult result =
            romdir({"--json", "--compare", c.list, "--extract", "out", "M048GAMES.ROM"});
        EXPECT_EQ(result.exit_status, c.exit_status);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out.substr(0, 5), "[\n  {") << result.out;
        EXPECT_EQ(result.out.substr(result.out.size() - 4), "}\n]\n") << result.out;
        EXPECT_NE(result.out.find("\"comparison\": {\"list\": \"" + std::string(c.list) +
                                  "\", \"identical\": false, \"error\": \"" + c.error + "\"}"),
                  std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("\"name\": \"P0.BIN\""), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("extracted"), std::string::npos) << result.out;
        EXPECT_EQ(dir.changes_since(before), "");
    }
}

TEST_F(Romdir, NeverWritesIntoAFileItReads) {
    // Standard output appended to one of the run's inputs, as `>> IMAGE`
    // would, is refused before anything is written, as cat refuses.
    const std::string list = pack("M048GAMES", {300, 20000});
    dir.write("OLD.ROM", dir.read("M048GAMES.ROM"));
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::string output;
        std::string input;  // standard input, when not empty
        std::string named;  // as the message names it
    };
    const Case cases[] = {
        {"--print", {"--print", "P0.BIN", "M048GAMES.ROM"}, "M048GAMES.ROM", "", "M048GAMES.ROM"},
        {"the listing", {"OLD.ROM", "M048GAMES.ROM"}, "M048GAMES.ROM", "", "M048GAMES.ROM"},
        {"--json", {"--json", "M048GAMES.ROM"}, "M048GAMES.ROM", "", "M048GAMES.ROM"},
        {"--diff", {"--diff", "OLD.ROM", "M048GAMES.ROM"}, "OLD.ROM", "", "OLD.ROM"},
        {"the --compare list", {"--compare", list, "M048GAMES.ROM"}, list, "", list},
        {"a program the list names",
         {"--compare", list, "--print", "P0.BIN", "M048GAMES.ROM"},
         "src/P0.BIN",
         "",
         testing::native("src/P0.BIN")},
        {"standard input's file",
         {"-"},
         "M048GAMES.ROM",
         "M048GAMES.ROM",
         "the file on standard input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto before = dir.snapshot();
        testing::RunOptions options;
        options.stdout_path = (dir.path() / c.output).string();
        if (!c.input.empty()) {
            options.stdin_path = (dir.path() / c.input).string();
        }
        const RunResult result = testing::run_in(dir.path(), ROMDIR_BINARY, c.args, options);
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.err,
                  "romdir: standard output is " + c.named + ", one of this run's inputs\n");
        EXPECT_EQ(dir.changes_since(before), "");
    }
    // Into a file that it does not read, the same listing is written.
    testing::RunOptions options;
    options.stdout_path = (dir.path() / "listing.txt").string();
    EXPECT_EQ(testing::run_in(dir.path(), ROMDIR_BINARY, {"M048GAMES.ROM"}, options).exit_status,
              0);
    EXPECT_EQ(dir.read("listing.txt").find("M048GAMES.ROM: M048 image, sound"), 0u);
    // Nor into a file that it would replace: that program is not extracted,
    // and the listing stays where it was written.
    dir.write("out/P0.BIN", "");
    options.stdout_path = (dir.path() / "out/P0.BIN").string();
    const RunResult extracted = testing::run_in(
        dir.path(), ROMDIR_BINARY, {"--force", "--extract", "out", "M048GAMES.ROM"}, options);
    EXPECT_EQ(extracted.exit_status, 1) << extracted.err;
    const std::string listing = dir.read("out/P0.BIN");
    EXPECT_NE(listing.find("M048GAMES.ROM: entry 2: " + testing::native("out/P0.BIN") +
                           " is this run's standard output; not extracted\n"),
              std::string::npos)
        << listing;
    EXPECT_TRUE(dir.exists("out/P1.BIN"));
}

#ifndef _WIN32
TEST_F(Romdir, SaysWhyItsOutputCannotBeWritten) {
    // The listing of many images is more than one buffer: the write that
    // fails is not the last flush, and its reason must last until then.
    pack("M048GAMES", {300, 20000});
    const std::vector<std::string> images(200, "M048GAMES.ROM");
    struct Case {
        const char* label;
        testing::RunOptions options;
        std::string err;
    };
    Case cases[] = {
        {"a full disk", {}, "romdir: cannot write to standard output: No space left on device\n"},
        {"a closed pipe, SIGPIPE ignored",
         {},
         "romdir: cannot write to standard output: Broken pipe\n"}};
    cases[0].options.stdout_path = "/dev/full";
    cases[1].options.stdout_closed_pipe = true;
    cases[1].options.ignored_signals = {SIGPIPE};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RunResult result = testing::run_in(dir.path(), ROMDIR_BINARY, images, c.options);
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.err, c.err);
    }
}
#endif

#ifndef _WIN32
// The first program of that name on the PATH, or nothing.
std::optional<std::string> on_path(const std::string& program) {
    std::istringstream folders(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return std::nullopt;
}

TEST_F(Romdir, ReadsIntelHexAndSRecordsAsTheBytesTheyDescribe) {
    // Each way that srec_cat (Debian's srecord) writes an image: as Intel
    // HEX and as S-records of each address length, in records of other
    // sizes: listed, compared and extracted as the image itself.
    const std::optional<std::string> srec_cat = on_path("srec_cat");
    if (!srec_cat) {
        GTEST_SKIP() << "no srec_cat on the PATH (Debian's srecord)";
    }
    pack("M048GAMES", {300, 20000});
    std::vector<std::pair<std::string, std::string>> full;
    for (unsigned k = 0; k < 64; ++k) {
        full.emplace_back("P" + std::to_string(k) + ".BIN", pattern_bytes(7168, k + 1));
    }
    pack_files("M049FULL", full, "full");
    struct Variant {
        const char* file;
        const char* format;
        std::vector<std::string> options;
    };
    const Variant variants[] = {
        {"I.HEX", "Intel HEX", {"-intel"}},
        {"I16.HEX", "Intel HEX", {"-intel", "-obs=16"}},
        {"I255.HEX", "Intel HEX", {"-intel", "-obs=255"}},
        {"S2.S19", "Motorola S-records", {"-motorola", "-address-length=2"}},
        {"S3.S28", "Motorola S-records", {"-motorola", "-address-length=3"}},
        {"S4.S37", "Motorola S-records", {"-motorola", "-address-length=4", "-obs=64"}},
    };
    for (const char* image : {"M048GAMES.ROM", "M049FULL.ROM"}) {
        const RunResult binary = romdir({"-x", std::string("bin_") + image, image});
        ASSERT_EQ(binary.exit_status, 0) << binary.err;
        const std::string header = binary.out.substr(binary.out.find(": ") + 2);
        for (const Variant& v : variants) {
            SCOPED_TRACE(std::string(image) + " as " + v.file);
            std::vector<std::string> args{image, "-binary", "-o", v.file};
            args.insert(args.end(), v.options.begin(), v.options.end());
            ASSERT_EQ(run(srec_cat->c_str(), args).exit_status, 0);
            const std::string into = std::string("rec_") + image + "_" + v.file;
            const RunResult listed = romdir({"-x", into, v.file});
            EXPECT_EQ(listed.exit_status, 0) << listed.err;
            EXPECT_EQ(
                listed.out.substr(0, listed.out.find('\n')),
                std::string(v.file) + ": " + v.format + ": " + header.substr(0, header.find('\n')));
            for (const auto& entry :
                 std::filesystem::directory_iterator(dir.path() / (std::string("bin_") + image))) {
                const std::string name = entry.path().filename().string();
                if (name.ends_with(".list")) {
                    continue;  // named after the file it was read from
                }
                EXPECT_TRUE(dir.read(into + "/" + name) ==
                            dir.read(std::string("bin_") + image + "/" + name))
                    << name;
            }
            const RunResult diff = romdir({"--diff", image, v.file});
            EXPECT_EQ(diff.exit_status, 0) << diff.out;
            EXPECT_NE(diff.out.find(std::string(image) + " and " + v.file + " are the same"),
                      std::string::npos)
                << diff.out;
        }
    }
    // A range that no record gives reads as erased, and is said.
    ASSERT_EQ(run(srec_cat->c_str(), {"M048GAMES.ROM", "-binary", "-exclude", "0x200", "0x280",
                                      "-o", "GAP.HEX", "-intel"})
                  .exit_status,
              0);
    const RunResult gap = romdir({"--diff", "M048GAMES.ROM", "GAP.HEX"});
    EXPECT_EQ(gap.exit_status, 1);
    EXPECT_NE(gap.out.find("GAP.HEX: Intel HEX leaves out 0x00200 to 0x0027F (128 bytes), read as "
                           "erased\n"),
              std::string::npos)
        << gap.out;
    EXPECT_NE(gap.out.find("changed P1.BIN: first at offset 0x00200 of the program"),
              std::string::npos)
        << gap.out;
    EXPECT_NE(romdir({"--json", "GAP.HEX"})
                  .out.find("\"format\": {\"name\": \"intel_hex\", \"records\": 8188, "
                            "\"gaps\": [[512, 640]]}"),
              std::string::npos);
    // A record whose checksum does not hold is said by its line, as a file
    // that cannot be read, and the next file is read.
    std::string broken = dir.read("GAP.HEX");
    broken[broken.find('\n', broken.find('\n') + 1) - 1] ^= 1;
    dir.write("BROKEN.HEX", broken);
    const RunResult refused = romdir({"BROKEN.HEX", "M048GAMES.ROM"});
    EXPECT_EQ(refused.exit_status, 2);
    EXPECT_TRUE(std::regex_match(refused.err,
                                 std::regex("romdir: BROKEN\\.HEX: Intel HEX, line 2: checksum "
                                            "0x[0-9A-F]{2}, where the record's bytes give "
                                            "0x[0-9A-F]{2}\n")))
        << refused.err;
    EXPECT_EQ(refused.out.find("M048GAMES.ROM: M048 image, sound"), 0u) << refused.out;
}
#endif

TEST_F(Romdir, ReadsAnImageWhereverAReadBackHoldsIt) {
    // Each image, as a programmer gives it back: in the upper part of a
    // larger chip after erased bytes, with its pairs of bytes swapped, read
    // again and again, or swapped inside a larger chip. Each is listed as
    // that image, compared with its list, diffed and extracted, and the list
    // it writes gives the image again, byte for byte.
    std::vector<std::pair<std::string, std::string>> full;
    for (unsigned k = 0; k < 64; ++k) {
        full.emplace_back("P" + std::to_string(k) + ".BIN", pattern_bytes(7168, k + 1));
    }
    const std::vector<std::pair<std::string, std::string>> jobs{
        {"M048GAMES", pack("M048GAMES", {300, 20000})},
        {"M049FULL", pack_files("M049FULL", full, "full")},
        {"M048TWINS",
         pack_files(
             "M048TWINS",
             {{"A.COM", pattern_bytes(5000, 1)}, {"B.", pattern_bytes(4096, 2)}, {"E.X", ""}},
             "twins")},
    };
    const auto swapped = [](std::string bytes) {
        for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
            std::swap(bytes[at], bytes[at + 1]);
        }
        return bytes;
    };
    for (const auto& [name, list] : jobs) {
        const std::string image = dir.read(name + ".ROM");
        const std::string erased(image.size(), '\xFF');
        struct Shape {
            const char* file;
            std::string bytes;
            std::string where;  // on the first line, after "image, sound,"
            std::string compared;
        };
        const Shape shapes[] = {
            {"UPPER.BIN", erased + image,
             " at 0x" + std::string(image.size() == 262144 ? "40000" : "80000"),
             "holds the image of " + list + " at 0x" +
                 (image.size() == 262144 ? "40000" : "80000")},
            {"SWAPPED.BIN", swapped(image),
             " " + std::to_string(image.size()) + " bytes, its bytes swapped in 16-bit pairs",
             "holds the image of " + list + ", its bytes swapped in 16-bit pairs"},
            {"FOUR.BIN", image + image + image + image,
             " in the first " + std::to_string(image.size()) + " bytes",
             "holds the image of " + list + " in its first " + std::to_string(image.size()) +
                 " bytes"},
            {"LARGER.BIN", swapped(image + erased),
             " in the first " + std::to_string(image.size()) +
                 " bytes, its bytes swapped in 16-bit pairs",
             "holds the image of " + list + " in its first " + std::to_string(image.size()) +
                 " bytes, its bytes swapped in 16-bit pairs"},
        };
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(name + " as " + shape.file);
            dir.write(shape.file, shape.bytes);
            const std::string into = name + "_" + shape.file;
            const RunResult listed = romdir({"-c", list, "-x", into, shape.file});
            EXPECT_EQ(listed.exit_status, 0) << listed.out << listed.err;
            EXPECT_EQ(listed.out.find(std::string(shape.file) + ": " + name.substr(0, 4) +
                                      " image, sound," + shape.where),
                      0u)
                << listed.out;
            EXPECT_NE(listed.out.find(std::string(shape.file) + ": " + shape.compared + "\n"),
                      std::string::npos)
                << listed.out;
            const RunResult rebuilt = run(ROMPACK_BINARY, {into + "/" + shape.file + ".list"});
            EXPECT_EQ(rebuilt.exit_status, 0) << rebuilt.out << rebuilt.err;
            const std::string again = std::string(name.substr(0, 4)) + shape.file + ".ROM";
            EXPECT_TRUE(dir.read(again) == image) << "rebuilt as " << again;
            const RunResult diff = romdir({"--diff", name + ".ROM", shape.file});
            EXPECT_EQ(diff.exit_status, 0) << diff.out;
            const RunResult printed = romdir({"--print", "#1", shape.file});
            EXPECT_EQ(printed.exit_status, 0) << printed.err;
            EXPECT_TRUE(printed.out == romdir({"--print", "#1", name + ".ROM"}).out);
        }
    }
}

TEST_F(Romdir, SaysWhatIsWrongWithoutLettingItChangeTheRest) {
    // One bit lost in an unused entry (0xE5 read as 0xA5) makes it a used
    // one of nonsense: its problems are said, and the blocks are counted
    // and drawn as the other entries place them.
    pack("M048ONE", {100});
    std::string one = dir.read("M048ONE.ROM");
    one[262144 - 512 + 16] = '\xA5';
    dir.write("BIT.ROM", one);
    const RunResult listed = romdir({"BIT.ROM"});
    EXPECT_EQ(listed.exit_status, 1);
    EXPECT_NE(listed.out.find(", 2/32 entries used, 62/64 blocks free\n"), std::string::npos)
        << listed.out;
    const RunResult mapped = romdir({"--map", "BIT.ROM"});
    EXPECT_NE(mapped.out.find("\n    1  A....... ........ "), std::string::npos) << mapped.out;
    EXPECT_EQ(mapped.out.find(" a gap no program takes"), std::string::npos) << mapped.out;

    // Warnings are said as far as a screen holds them, as problems are.
    std::vector<std::pair<std::string, std::string>> alike;
    for (int k = 0; k < 32; ++k) {
        alike.emplace_back(std::to_string(k) + "/A.COM", pattern_bytes(50, unsigned(k)));
    }
    pack_files("M048ALIKE", alike, "alike");
    const RunResult warned = romdir({"M048ALIKE.ROM"});
    EXPECT_EQ(warned.exit_status, 0);
    const auto warnings = [](const std::string& text) {
        return std::count(text.begin(), text.end(), '\n') - 34;  // the first line and the table's
    };
    EXPECT_EQ(warnings(warned.out), 21) << warned.out;
    EXPECT_NE(warned.out.find("M048ALIKE.ROM: 11 more warnings, which --all-problems shows\n"),
              std::string::npos)
        << warned.out;
    EXPECT_EQ(warnings(romdir({"-a", "M048ALIKE.ROM"}).out), 31);
    const std::string json = romdir({"--json", "M048ALIKE.ROM"}).out;
    std::size_t in_json = 0;
    for (std::size_t at = 0;
         (at = json.find("the machine finds only the first", at)) != std::string::npos; ++at) {
        ++in_json;
    }
    EXPECT_EQ(in_json, 31u) << "the document holds every one";

    // Two files of the same bytes are the same, whatever they hold.
    std::string rest = dir.read("M048ONE.ROM") + std::string(262144, '\xFF');
    rest[300000] = 'X';
    dir.write("RB1.BIN", rest);
    dir.write("RB2.BIN", rest);
    const RunResult same = romdir({"--diff", "RB1.BIN", "RB2.BIN"});
    EXPECT_EQ(same.exit_status, 1) << "the rest is neither erased nor the image again";
    EXPECT_NE(same.out.find("\nRB1.BIN and RB2.BIN are the same\n"), std::string::npos) << same.out;
}

TEST_F(Romdir, DiagnosesAFailedBurnWhereAReadBackDiffers) {
    const std::string list = pack("M048GAMES", {300, 20000});
    const std::string image = dir.read("M048GAMES.ROM");
    std::string faulty = image;
    std::fill(faulty.begin() + 0x200, faulty.begin() + 0x280, '\xFF');
    dir.write("RB.BIN", faulty);
    const std::string said =
        "RB.BIN: not programmed (bits read 1 where the image has 0): 0x00200 to 0x0027F, read "
        "0xFF; 128 bytes, in P1.BIN\n";
    const RunResult diff = romdir({"--diff", "M048GAMES.ROM", "RB.BIN"});
    EXPECT_EQ(diff.exit_status, 1);
    EXPECT_NE(diff.out.find(said + "M048GAMES.ROM and RB.BIN differ: 1 changed\n"),
              std::string::npos)
        << diff.out;
    EXPECT_NE(romdir({"--json", "--diff", "M048GAMES.ROM", "RB.BIN"})
                  .out.find("\"not_programmed\": {\"bytes\": 128, \"ranges\": [[512, 640]], "
                            "\"falls_in\": [\"P1.BIN\"]}"),
              std::string::npos);
    const RunResult compared = romdir({"-c", list, "RB.BIN"});
    EXPECT_EQ(compared.exit_status, 1);
    EXPECT_NE(compared.out.find("RB.BIN: differs from the image of " + list +
                                " at offset 0x00200, in entry 1 (P1.BIN)\n" + said),
              std::string::npos)
        << compared.out;
    EXPECT_NE(romdir({"--json", "-c", list, "RB.BIN"}).out.find("\"diagnosis\": {"),
              std::string::npos);
    // The top address line open: no image at all, but the image's halves.
    std::string open_line = image;
    std::copy(image.begin(), image.begin() + 0x20000, open_line.begin() + 0x20000);
    dir.write("A17.BIN", open_line);
    EXPECT_NE(romdir({"--diff", "M048GAMES.ROM", "A17.BIN"})
                  .out.find("A17.BIN: address line A17 reads 0: the upper half repeats the "
                            "lower\n"),
              std::string::npos);
    // Another image is no burn: its programs differ, and that is all that is said.
    pack("M048MORE", {300, 20000, 5000});
    const RunResult other = romdir({"--diff", "M048GAMES.ROM", "M048MORE.ROM"});
    EXPECT_EQ(other.out.find("not programmed"), std::string::npos) << other.out;
    EXPECT_NE(romdir({"--json", "--diff", "M048GAMES.ROM", "M048MORE.ROM"})
                  .out.find("\"diagnosis\": null}"),
              std::string::npos);
}

TEST_F(Romdir, VerifiesThePairOfChipsThatHoldAnImage) {
    // The two chips of a pair, read back: the image's halves, or its even
    // and odd bytes, found from their bytes; the order given is the
    // verdict's, and each chip that does not hold its part is named.
    pack("M048GAMES", {300, 20000});
    const std::string image = dir.read("M048GAMES.ROM");
    std::string even;
    std::string odd;
    for (std::size_t at = 0; at < image.size(); at += 2) {
        even += image[at];
        odd += image[at + 1];
    }
    dir.write("LOW.BIN", image.substr(0, 0x20000));
    dir.write("HIGH.BIN", image.substr(0x20000));
    dir.write("EVEN.BIN", even);
    dir.write("ODD.BIN", odd);
    std::string bad = image.substr(0x20000);
    std::fill(bad.end() - 0x100, bad.end(), '\xFF');
    dir.write("BAD.BIN", bad);
    dir.write("BIG.BIN", image.substr(0, 0x20000) + std::string(0x20000, '\xFF'));
    struct Row {
        std::vector<std::string> chips;
        int status;
        std::vector<std::string> lines;  // lines of its output, in this order
    };
    const Row rows[] = {
        {{"LOW.BIN", "HIGH.BIN"},
         0,
         {"LOW.BIN: read-back of 131072 bytes, CRC-32 ",
          "LOW.BIN: holds the lower half of "
          "M048GAMES.ROM\n",
          "HIGH.BIN: holds the upper half of M048GAMES.ROM\n",
          "LOW.BIN and HIGH.BIN hold M048GAMES.ROM, LOW.BIN its lower half and HIGH.BIN its "
          "upper half\n"}},
        {{"EVEN.BIN", "ODD.BIN"},
         0,
         {"EVEN.BIN and ODD.BIN hold M048GAMES.ROM, EVEN.BIN its even bytes and ODD.BIN its "
          "odd bytes\n"}},
        {{"HIGH.BIN", "LOW.BIN"},
         1,
         {"HIGH.BIN and LOW.BIN hold M048GAMES.ROM the other way round, HIGH.BIN its upper "
          "half and LOW.BIN its lower half\n"}},
        {{"BIG.BIN", "HIGH.BIN"},
         0,
         {"BIG.BIN: holds the lower half of M048GAMES.ROM; the rest, 131072 bytes, is "
          "erased\n"}},
        {{"LOW.BIN", "BAD.BIN"},
         1,
         {"LOW.BIN: holds the lower half of M048GAMES.ROM\n",
          "BAD.BIN: does not hold the upper half of M048GAMES.ROM\n",
          "BAD.BIN: not programmed (bits read 1 where the image has 0): 0x1FF00 to 0x1FFFF, "
          "read 0xFF; 256 bytes, in the directory\n",
          "LOW.BIN and BAD.BIN do not hold M048GAMES.ROM, as its halves: BAD.BIN differs\n"}},
        {{"EVEN.BIN", "HIGH.BIN"},
         1,
         {"HIGH.BIN: does not hold the odd bytes of M048GAMES.ROM\n",
          "EVEN.BIN and HIGH.BIN do not hold M048GAMES.ROM, as its even and odd bytes: "
          "HIGH.BIN differs\n"}},
    };
    for (const Row& row : rows) {
        const std::string label = row.chips[0] + " and " + row.chips[1];
        const RunResult result = romdir({"--diff", "M048GAMES.ROM", row.chips[0], row.chips[1]});
        EXPECT_EQ(result.exit_status, row.status) << label << "\n" << result.out << result.err;
        EXPECT_EQ(result.err, "") << label;
        EXPECT_EQ(result.out.find("M048GAMES.ROM: M048 image, sound,"), 0u) << label;
        std::size_t at = 0;
        for (const std::string& line : row.lines) {
            at = result.out.find(line, at);
            ASSERT_NE(at, std::string::npos) << label << ": " << line << "\n" << result.out;
        }
        const RunResult json =
            romdir({"--json", "--diff", "M048GAMES.ROM", row.chips[0], row.chips[1]});
        EXPECT_EQ(json.exit_status, row.status) << label;
        EXPECT_NE(json.out.find(std::string("\"same_image\": ") +
                                (row.status == 0 ? "true" : "false") + "}\n"),
                  std::string::npos)
            << label << "\n"
            << json.out;
    }
    // A chip that cannot be read is said once, on standard error.
    const RunResult missing = romdir({"--diff", "M048GAMES.ROM", "LOW.BIN", "GONE.BIN"});
    EXPECT_EQ(missing.exit_status, 2);
    EXPECT_EQ(missing.err, "romdir: GONE.BIN: No such file or directory\n");
    EXPECT_EQ(missing.out.find("hold"), std::string::npos) << missing.out;
    // With no image to split, nothing is compared.
    const RunResult no_image = romdir({"--diff", "LOW.BIN", "EVEN.BIN", "ODD.BIN"});
    EXPECT_EQ(no_image.exit_status, 1);
    EXPECT_NE(no_image.out.find("EVEN.BIN and ODD.BIN are not compared: LOW.BIN holds no image\n"),
              std::string::npos)
        << no_image.out;
#ifndef _WIN32
    // The chips as srec_cat splits an image, which knows nothing of ours.
    if (const std::optional<std::string> srec_cat = on_path("srec_cat")) {
        for (const char* which : {"0", "1"}) {
            const RunResult split =
                run(srec_cat->c_str(), {"M048GAMES.ROM", "-binary", "-split", "2", which, "-o",
                                        std::string("B") + which + ".HEX", "-intel"});
            ASSERT_EQ(split.exit_status, 0) << split.err;
        }
        const RunResult hex = romdir({"--diff", "M048GAMES.ROM", "B0.HEX", "B1.HEX"});
        EXPECT_EQ(hex.exit_status, 0) << hex.out << hex.err;
        EXPECT_NE(hex.out.find("B0.HEX: Intel HEX: read-back of 131072 bytes"), std::string::npos)
            << hex.out;
        EXPECT_NE(hex.out.find("B0.HEX its even bytes and B1.HEX its odd bytes\n"),
                  std::string::npos)
            << hex.out;
    }
#endif
}

TEST_F(Romdir, MapsEachImageAndGivesTheMapAsData) {
    pack("M048GAMES", {300, 20000});
    dir.write("ERASED.BIN", std::string(262144, '\xFF'));
    const RunResult mapped = romdir({"--map", "M048GAMES.ROM", "ERASED.BIN", "GONE.ROM"});
    EXPECT_EQ(mapped.exit_status, 2);
    EXPECT_EQ(mapped.err, "romdir: GONE.ROM: No such file or directory\n");
    EXPECT_NE(mapped.out.find("\n    1  AAAAAB.. ........ "), std::string::npos) << mapped.out;
    EXPECT_NE(mapped.out.find("\n\nERASED.BIN: erased (every byte is 0xFF)"), std::string::npos)
        << mapped.out;
    const RunResult json = romdir({"--json", "--map", "M048GAMES.ROM"});
    EXPECT_EQ(json.exit_status, 0) << json.err;
    EXPECT_NE(json.out.find("\"map\": [\n    {\"block\": 1, \"kind\": \"program\", \"entry\": 1, "
                            "\"problem\": false},"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{\"block\": 64, \"kind\": \"directory\", \"entry\": null, "
                            "\"problem\": false}\n   ]}\n]\n"),
              std::string::npos);
    // The listing's document has no map.
    EXPECT_EQ(romdir({"--json", "M048GAMES.ROM"}).out.find("\"map\""), std::string::npos);

    // The map takes the listing's options: after the key, what the listing
    // says after its table, as it says it.
    const std::string list = pack("M048GAMES", {300, 20000});
    const RunResult listed =
        romdir({"-c", list, "-x", "out", "-o", "P1*", "-o", "X*", "M048GAMES.ROM"});
    const RunResult drawn =
        romdir({"-c", list, "-x", "again", "-o", "P1*", "-o", "X*", "--map", "M048GAMES.ROM"});
    EXPECT_EQ(drawn.exit_status, listed.exit_status);
    EXPECT_EQ(drawn.exit_status, 1) << "a pattern matches nothing";
    const std::string after_the_key = drawn.out.substr(drawn.out.find("  key: "));
    std::string after_the_table = listed.out.substr(listed.out.find("M048GAMES.ROM: the pattern"));
    const std::string out_folder = (std::filesystem::path("out") / "").string();
    after_the_table.replace(after_the_table.find(out_folder), out_folder.size(),
                            (std::filesystem::path("again") / "").string());
    EXPECT_EQ(after_the_key.substr(after_the_key.find('\n') + 1), after_the_table);
    EXPECT_EQ(dir.read("again/P1.BIN"), dir.read("out/P1.BIN"));
    const RunResult both = romdir({"--json", "--map", "-x", "both", "M048GAMES.ROM"});
    EXPECT_EQ(both.exit_status, 0) << both.err;
    const std::size_t extracted = both.out.find("\"extracted\": [{\"entry\": 1, \"path\": \"both");
    EXPECT_NE(extracted, std::string::npos) << both.out;
    EXPECT_LT(extracted, both.out.find("\"map\": [")) << both.out;
}

TEST_F(Romdir, ColoursTheMapOnATerminalUnlessAskedNot) {
    pack("M048GAMES", {300, 20000});
    const std::string plain = romdir({"--map", "M048GAMES.ROM"}).out;
    ASSERT_EQ(plain.find('\x1b'), std::string::npos);
    const auto stripped = [](const std::string& text) {
        return std::regex_replace(text, std::regex("\x1b\\[[0-9;]*m"), "");
    };
    struct Row {
        const char* label;
        bool terminal;
        std::vector<std::string> variables;
        const char* when;  // nullptr for none given
        bool coloured;
    };
    const Row rows[] = {
        {"a terminal", true, {}, nullptr, true},
        {"a terminal, NO_COLOR set", true, {"NO_COLOR=1"}, nullptr, false},
        {"a terminal, NO_COLOR empty", true, {"NO_COLOR="}, nullptr, true},
        {"a dumb terminal", true, {"TERM=dumb"}, nullptr, false},
        {"a terminal, never", true, {}, "never", false},
        {"a pipe, always (a pager)", false, {"NO_COLOR=1"}, "always", true},
        {"a pipe, auto", false, {}, "auto", false},
    };
    for (const Row& row : rows) {
#ifdef _WIN32
        if (row.terminal) {
            continue;  // the tests have no console of their own to give it
        }
#endif
        testing::RunOptions options;
        options.stdout_terminal = row.terminal;
        options.environment = row.variables;
        options.environment.emplace_back("TERM=xterm");  // after: the row's comes first
        std::vector<std::string> args{"--map", "M048GAMES.ROM"};
        if (row.when) {
            args.push_back(std::string("--color=") + row.when);
        }
        const RunResult result = testing::run_in(dir.path(), ROMDIR_BINARY, args, options);
        EXPECT_EQ(result.exit_status, 0) << row.label << ": " << result.err;
        EXPECT_EQ(result.out.find("\x1b[") != std::string::npos, row.coloured) << row.label;
        EXPECT_EQ(stripped(result.out), plain) << row.label;
    }
}

// The plan's verdict is rompack's: each list is packed too, and so are the
// list without what the plan leaves out and the list in the other mode.
TEST_F(Romdir, PlansAListAsRompackJudgesItAndSaysWhatToLeaveOut) {
    constexpr std::size_t block = 4096;
    struct Row {
        const char* name;  // the image's, and the folder's
        std::vector<std::size_t> lengths;
        const char* verdict;
        std::size_t left_out;
        bool other_mode_holds;
        const char* too_many = nullptr;  // the line that counts the entries too many
    };
    std::vector<std::size_t> many(33, 100);
    std::vector<std::size_t> swap(32, 2 * block - 1);
    swap.push_back(block + 100);
    const Row rows[] = {
        {"M048EXACT",
         {40 * block - 1, 23 * block - 1},
         "fits: rompack writes M048EXACT.ROM",
         0,
         true},
        {"M048FULL", {63 * block - 1, block - 600}, "fits: rompack writes M048FULL.ROM", 0, true},
        {"M048MISS",
         {41 * block - 1, 23 * block - 1, 100},
         "rompack refuses it: fitting all files results in 260.0 kb, which is more than the "
         "256.0 kb allowed",
         1,
         true},
        {"M048DIR",
         {40 * block - 1, 24 * block - 1},
         "rompack refuses it: cannot fit directory :/",
         1,
         true},
        {"M048MANY", many, "rompack refuses it: 33 entries are more than the 32 allowed", 1, true,
         "33 programs, 1 more than the 32 entries of M048"},
        {"M048LOTS", std::vector<std::size_t>(44, 100),
         "rompack refuses it: 44 entries are more than the 32 allowed", 12, true,
         "44 programs, 12 more than the 32 entries of M048"},
        {"M048TWO",
         {150000, 150000},
         "rompack refuses it: fitting all files results in 296.0 kb, which is more than the "
         "256.0 kb allowed",
         1,
         true},
        {"M048SWAP", swap, "rompack refuses it: 33 entries are more than the 32 allowed", 1, true,
         "33 programs, 1 more than the 32 entries of M048"},
        {"M049HUGE",
         {600000},
         "rompack refuses it: fitting all files results in 588.0 kb",
         1,
         false},
    };
    const auto number_after = [](const std::string& text, const std::string& field) {
        const std::size_t at = text.find(field);
        return at == std::string::npos ? -1 : std::stol(text.substr(at + field.size()));
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string folder = std::string(row.name) + "_src";
        std::vector<std::string> names;
        for (std::size_t k = 0; k < row.lengths.size(); ++k) {
            names.push_back("P" + std::to_string(k) + ".BIN");
            dir.write(folder + "/" + names.back(), pattern_bytes(row.lengths[k], unsigned(k + 1)));
        }
        const auto write_list = [&](const std::string& image, const std::set<std::size_t>& out) {
            std::string list = image + "\n";
            for (std::size_t k = 0; k < names.size(); ++k) {
                list += out.contains(k + 1) ? "" : names[k] + "\n";
            }
            dir.write(folder + "/list.txt", list);
            return folder + "/list.txt";
        };
        const std::string list = write_list(row.name, {});
        const RunResult plan = romdir({"--plan", list});
        const RunResult json = romdir({"--json", "--plan", list});
        EXPECT_FALSE(dir.exists(std::string(row.name) + ".ROM")) << "the plan wrote the image";
        const RunResult packed = run(ROMPACK_BINARY, {list});
        EXPECT_EQ(plan.exit_status, packed.exit_status) << plan.out << plan.err;
        EXPECT_EQ(json.exit_status, packed.exit_status);
        EXPECT_NE(plan.out.find(list + ": " + row.verdict), std::string::npos) << plan.out;
        if (row.too_many) {
            EXPECT_NE(plan.out.find(list + ": " + row.too_many + "\n"), std::string::npos)
                << plan.out;
        } else {
            EXPECT_EQ(plan.out.find(" entries of "), std::string::npos) << plan.out;
        }
        if (packed.exit_status == 0) {
            // "There are 0/64 blocks ... unused" against "with 0 blocks free".
            EXPECT_EQ(number_after(plan.out, " with "), number_after(packed.out, "There are "));
            EXPECT_NE(json.out.find("\"leave_out\": [], \"rest\": null"), std::string::npos);
            continue;
        }
        EXPECT_NE(plan.out.find(list + ": rompack refuses it: " +
                                packed.out.substr(0, packed.out.size() - 1)),
                  std::string::npos)
            << plan.out << packed.out;
        // The entries to leave out, from the document.
        std::smatch match;
        ASSERT_TRUE(
            std::regex_search(json.out, match, std::regex("\"leave_out\": \\[([0-9, ]*)\\]")))
            << json.out;
        std::set<std::size_t> out;
        std::istringstream entries(std::regex_replace(match[1].str(), std::regex(","), " "));
        for (std::size_t entry; entries >> entry;) {
            out.insert(entry);
        }
        EXPECT_EQ(out.size(), row.left_out) << json.out;
        // The text names ten of them, the document all.
        EXPECT_EQ(plan.out.find(", #42 P41.BIN (1 block) and 2 more, which --json lists\n") !=
                      std::string::npos,
                  out.size() == 12)
            << plan.out;
        if (out.size() == row.lengths.size()) {
            // Nothing would be left: a list of none is no list.
            EXPECT_NE(plan.out.find(list + ": not one of its programs fits an image of " +
                                    std::string(row.name).substr(0, 4) + " alone\n"),
                      std::string::npos)
                << plan.out;
            EXPECT_NE(json.out.find("\"rest\": null"), std::string::npos);
            continue;
        }
        const RunResult reduced = run(ROMPACK_BINARY, {write_list(row.name, out)});
        EXPECT_EQ(reduced.exit_status, 0) << reduced.out;
        EXPECT_NE(json.out.find("\"rest\": {\"fits\": true"), std::string::npos) << json.out;
        const std::string rest = json.out.substr(json.out.find("\"rest\": "));
        EXPECT_EQ(number_after(rest, "\"blocks_free\": "), number_after(reduced.out, "There are "));
        // One fewer left out does not fit.
        out.erase(std::prev(out.end()));
        EXPECT_EQ(run(ROMPACK_BINARY, {write_list(row.name, out)}).exit_status, 1);
        // The other mode, named as the plan names it.
        std::string other = row.name;
        other.replace(0, 4, other.starts_with("M048") ? "M049" : "M048");
        const RunResult switched = run(ROMPACK_BINARY, {write_list(other, {})});
        EXPECT_EQ(switched.exit_status == 0, row.other_mode_holds) << switched.out;
        EXPECT_EQ(plan.out.find(other.substr(0, 4) + " holds them all") != std::string::npos,
                  row.other_mode_holds)
            << plan.out;
        if (row.other_mode_holds) {
            EXPECT_NE(plan.out.find(", as " + other + ".ROM\n"), std::string::npos) << plan.out;
        }
    }
}

TEST_F(Romdir, SaysWhereAPlanStopsBeforeRompack) {
    // Past the 4096 entries that a plan sizes, the plan says so beside
    // rompack's refusal; at 4096 it sizes them all.
    for (const int entries : {4096, 4097}) {
        std::string list = "M049MANY\n";
        for (int k = 0; k < entries; ++k) {
            list += "F" + std::to_string(k) + ".C\n";
            dir.write("F" + std::to_string(k) + ".C", "x");
        }
        dir.write("list.txt", list);
        const RunResult plan = romdir({"--plan", "list.txt"});
        EXPECT_EQ(plan.exit_status, 1);
        const std::string stops =
            "list.txt: not planned: 4097 entries are more than the 4096 "
            "that a plan sizes\n";
        EXPECT_EQ(plan.out.find(stops) != std::string::npos, entries == 4097) << plan.out;
        EXPECT_EQ(plan.out.find("list.txt: mode M049") == 0, entries == 4096) << plan.out;
        const RunResult json = romdir({"--json", "--plan", "list.txt"});
        EXPECT_EQ(json.out.find("\"unplanned\": \"4097 entries are more than the 4096 that a "
                                "plan sizes\"}") != std::string::npos,
                  entries == 4097)
            << json.out.substr(0, 300);
    }
}

TEST_F(Romdir, PlansNothingOfAListThatCannotBeRead) {
    dir.write("list.txt", "M048X\nGONE.BIN\n");
    const RunResult missing = romdir({"--plan", "list.txt"});
    EXPECT_EQ(missing.exit_status, 1);
    EXPECT_EQ(missing.out,
              "list.txt: rompack refuses it: GONE.BIN does not exist or is not a file\n");
    const RunResult unread = romdir({"--plan", "NOLIST.txt"});
    EXPECT_EQ(unread.exit_status, 2);
    EXPECT_EQ(unread.out, "");
    EXPECT_EQ(unread.err, "romdir: cannot read list file NOLIST.txt: No such file or directory\n");
    const RunResult json = romdir({"--json", "--plan", "NOLIST.txt"});
    EXPECT_EQ(json.exit_status, 2);
    EXPECT_EQ(json.out,
              "{\"list\": \"NOLIST.txt\", \"error\": \"cannot read list file NOLIST.txt: "
              "No such file or directory\"}\n");
}

}  // namespace
}  // namespace rompack
