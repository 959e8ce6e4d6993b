// Runs the built romdir, on images the built rompack wrote, in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>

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
        testing::RunOptions options;
        options.cwd = dir.path();
        RunResult result = testing::run_binary(binary, args, options);
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.signal, 0) << result.err;
        return result;
    }
    RunResult romdir(const std::vector<std::string>& args) const {
        return run(ROMDIR_BINARY, args);
    }

    // Packs programs of the given lengths with rompack; gives the list's path.
    std::string pack(const std::string& name, const std::vector<std::size_t>& lengths) const {
        std::string list = name + "\n";
        for (std::size_t k = 0; k < lengths.size(); ++k) {
            const std::string file = "P" + std::to_string(k) + ".BIN";
            dir.write("src/" + file, pattern_bytes(lengths[k], static_cast<unsigned>(k + 3)));
            list += file + "\n";
        }
        dir.write("src/list.txt", list);
        const RunResult packed = run(ROMPACK_BINARY, {"src/list.txt"});
        EXPECT_EQ(packed.exit_status, 0) << packed.out;
        return "src/list.txt";
    }
};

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
    pack("M048GAMES", {300, 20000});
    const RunResult result = romdir({"M048GAMES.ROM"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
              "M048GAMES.ROM: mode M048, 262144 bytes, CRC-32 " +
                  result.out.substr(result.out.find("CRC-32 ") + 7, 8) +
                  ", 2/32 entries used, 57/64 blocks free");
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
    EXPECT_NE(
        result.out.find("short.rom: size is 1000 bytes, not 262144 (M048) or 524288 (M049)\n"),
        std::string::npos);

    result = romdir({"M048GAMES.ROM", "missing.rom"});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err, "romdir: missing.rom: No such file or directory\n");
    result = romdir({"folder.rom"});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err, "romdir: folder.rom: Is a directory\n");
    EXPECT_EQ(result.out, "");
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
    EXPECT_EQ(result.out,
              "no input files were specified in " + testing::native("src/list.txt") + "\n");
}

TEST_F(Romdir, PrintsUsageForAWrongCommandLineAndHelpOnRequest) {
    const std::string usage =
        "Usage: romdir [--json] [--compare LIST] [--extract DIR [--force]] IMAGE...\n";
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{}, "no image given"},
        {{"--json"}, "no image given"},
        {{"--bogus", "x.rom"}, "unknown option --bogus"},
        {{"x.rom", "--compare"}, "option --compare needs a value"},
        {{"--force", "x.rom"}, "--force goes with --extract"},
    };
    for (const Case& c : cases) {
        const RunResult result = romdir(c.args);
        EXPECT_EQ(result.exit_status, 2) << c.error;
        EXPECT_EQ(result.out, "") << c.error;
        EXPECT_EQ(result.err, std::string("romdir: ") + c.error + "\n" + usage);
    }
    RunResult result = romdir({"--help"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out.substr(0, usage.size()), usage);
    result = romdir({"--version"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, "romdir " ROMPACK_VERSION "\n");
}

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

}  // namespace
}  // namespace rompack
