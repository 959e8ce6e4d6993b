#pragma once

// The fixture of the tests that run the built rompack in a temporary folder
// and check what it prints, its exit status and every file it leaves there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/images.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace rompack::testing {

inline const std::string worked_example_report =
    "'M048GAMES.ROM' has successfully been created, containing 2 programs.\n"
    "There are 57/64 blocks of 4096 bytes still unused. (= 228 kiByte)\n";

class EndToEnd : public ::testing::Test {
  protected:
    TempDir dir;

    // Runs rompack in the folder; it must finish by itself, though it may end by a signal.
    RunResult rompack_until_it_ends(const std::vector<std::string>& args,
                                    RunOptions options = {}) const {
        return run_in(dir.path(), ROMPACK_BINARY, args, std::move(options), true);
    }

    // Runs rompack in the folder; it must exit by itself.
    RunResult rompack(const std::vector<std::string>& args, RunOptions options = {}) const {
        return run_in(dir.path(), ROMPACK_BINARY, args, std::move(options));
    }

    // The worked example: games/list.txt naming HELLO.COM (300 bytes) and BIG.BAS (20000).
    void write_worked_example() const {
        for (const auto& [path, bytes] : worked_example_files()) {
            dir.write(path, bytes);
        }
    }

    // The worked example packed once, so that a good image is at the output
    // path; then HELLO.COM changes, so that a new run would write another image.
    void write_worked_example_with_its_image() const {
        write_worked_example();
        ASSERT_EQ(rompack({"games/list.txt"}).exit_status, 0);
        dir.write("games/HELLO.COM", pattern_bytes(300, 9));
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

}  // namespace rompack::testing
