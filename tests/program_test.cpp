/*
 * Checks how run_on_streams turns the outcome of a run into an exit status and text on two
 * streams. Each row supplies a callable that returns or throws; end_of runs it against string
 * streams and returns what was caught, which the test compares field by field.
 */
#include "driver/program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>

#include "common/error.h"
#include "files/reason.h"

namespace rompack {
namespace {

struct Ended {
    int status;
    std::string out;
    std::string err;
};

// run_on_streams with `run`, what it prints caught.
Ended end_of(const std::function<int(Output&)>& run) {
    StringOutput out;
    StringOutput err;
    // The first callback supplies the arguments and the second receives them, which the check
    // inside confirms. The run's own error stream is left unnamed and unused, so any text in err
    // comes from run_on_streams itself.
    const int status = run_on_streams(
        "rompack", [] { return std::vector<std::string>{"rompack"}; },
        [&](const std::vector<std::string>& args, Output& run_out, Output&) {
            EXPECT_EQ(args, std::vector<std::string>{"rompack"});
            return run(run_out);
        },
        out, err);
    return {status, out.str(), err.str()};
}

TEST(RunProgram, EndsEveryRunWithOneMessageAndItsStatus) {
    struct Row {
        const char* label;
        std::function<int(Output&)> run;
        Ended expected;
    };
    // An InputError gives status 1 and its bare message on standard output; the other failures
    // give status 2 and a message prefixed with the program name on standard error. The lambdas
    // that only throw need the explicit int return type, since they would otherwise deduce void
    // and not convert to the function type.
    const Row rows[] = {
        {"a run",
         [](Output& out) {
             out << "report\n";
             return 0;
         },
         {0, "report\n", ""}},
        {"input error",
         [](Output&) -> int { throw InputError("output file missing in l"); },
         {1, "output file missing in l\n", ""}},
        {"system error",
         [](Output&) -> int { throw system_error({"cannot read list file l"}, ENOENT); },
         {2, "", "rompack: cannot read list file l: No such file or directory\n"}},
        {"memory",
         [](Output&) -> int { throw std::bad_alloc(); },
         {2, "", "rompack: out of memory\n"}},
        {"a fault of ours",
         [](Output&) -> int { throw std::logic_error("no mode"); },
         {2, "", "rompack: internal error: no mode\n"}},
        {"not even an exception",
         [](Output&) -> int { throw 42; },
         {2, "", "rompack: internal error: an exception of unknown type\n"}},
        // What was printed before the failure comes first.
        {"after output",
         [](Output& out) -> int {
             out << "half";
             throw std::out_of_range("index");
         },
         {2, "half", "rompack: internal error: index\n"}},
    };
    for (const Row& row : rows) {
        const Ended ended = end_of(row.run);
        EXPECT_EQ(ended.status, row.expected.status) << row.label;
        EXPECT_EQ(ended.out, row.expected.out) << row.label;
        EXPECT_EQ(ended.err, row.expected.err) << row.label;
    }
}

}  // namespace
}  // namespace rompack
