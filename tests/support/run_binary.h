#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rompack::testing {

// How a run of the real binary ended and what it printed.
struct RunResult {
    int exit_status = -1;  // -1 when it ended by a signal or was killed
    int signal = 0;        // the signal that ended it, 0 for a normal exit
    bool timed_out = false;
    std::string out;
    std::string err;
};

// True in a build with AddressSanitizer, which reserves more address space
// than a test's small limit on it allows.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool under_address_sanitizer = true;
#elif defined(__has_feature)
inline constexpr bool under_address_sanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool under_address_sanitizer = false;
#endif

struct RunOptions {
    std::filesystem::path cwd;
    // A limit on the size of any file the binary writes (POSIX). A write past
    // it raises SIGXFSZ, or fails with EFBIG when SIGXFSZ is ignored.
    std::optional<unsigned long long> file_size_limit;
    // Signals that the binary starts with ignored, as under nohup (POSIX).
    std::vector<int> ignored_signals;
    // Standard output is a pipe whose reading end is already closed.
    bool stdout_closed_pipe = false;
    // Standard output is a terminal, a pseudo-terminal of the test's own;
    // what is written to it, raw, is the result's `out` (POSIX).
    bool stdout_terminal = false;
    // A limit on the binary's address space, to make memory run out.
    std::optional<unsigned long long> address_space_limit;
    // Where standard output goes instead of being captured, such as "/dev/full":
    // appended to, as `>> FILE` does.
    std::optional<std::string> stdout_path;
    // What standard input reads instead of nothing (/dev/null, NUL).
    std::optional<std::string> stdin_path;
    // Standard input is a pipe that another process fills with this text
    // again and again, without end, as `yes` does (POSIX).
    std::optional<std::string> stdin_repeated;
    // Variables added to the environment, as "NAME=value".
    std::vector<std::string> environment;
    int timeout_seconds = 30;
};

#ifdef FAIL_CALL_LIBRARY
// Options that preload the library of support/fail_call.cpp, with its
// settings: ROMPACK_TEST_FAIL `failing` and, unless empty,
// ROMPACK_TEST_TRACE `trace`.
inline RunOptions preloading_fail_call(const std::string& failing, const std::string& trace = "") {
    RunOptions options;
    options.environment = {std::string("LD_PRELOAD=") + FAIL_CALL_LIBRARY,
                           "ROMPACK_TEST_FAIL=" + failing, "ASAN_OPTIONS=verify_asan_link_order=0"};
    if (!trace.empty()) {
        options.environment.push_back("ROMPACK_TEST_TRACE=" + trace);
    }
    return options;
}
#endif

// The path of `binary` as a started program sees it as its first word. Under
// wine, a build path such as "/work/build/rompack.exe" is the same file as
// "Z:\work\build\rompack.exe", and that is the form Windows can start.
std::string program_path(const std::string& binary);

// Runs the program `binary` with `args` after its own name; stdin is /dev/null
// unless the options say otherwise.
RunResult run_binary(const std::string& binary, const std::vector<std::string>& args,
                     const RunOptions& options);

// Runs `binary` in the folder `folder` as run_binary does; the run must end
// by itself and, unless `may_end_by_signal`, by exiting: the test fails
// otherwise. The one runner of the tests that start the programs.
inline RunResult run_in(const std::filesystem::path& folder, const std::string& binary,
                        const std::vector<std::string>& args, RunOptions options = {},
                        bool may_end_by_signal = false) {
    options.cwd = folder;
    RunResult result = run_binary(binary, args, options);
    EXPECT_FALSE(result.timed_out) << binary << " did not finish";
    if (!may_end_by_signal) {
        EXPECT_EQ(result.signal, 0) << binary << " ended by a signal; stderr: " << result.err;
    }
    return result;
}

}  // namespace rompack::testing
