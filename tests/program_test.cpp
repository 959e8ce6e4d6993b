#include "driver/program.h"

#include <gtest/gtest.h>

#include <iostream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include "common/input_error.h"
#include "common/system_error.h"

namespace rompack {
namespace {

struct Ended {
    int status;
    std::string out;
    std::string err;
};

// run_program with `run`, standard output and standard error caught.
Ended end_of(const std::function<int(const std::vector<std::string>&)>& run) {
    std::ostringstream out;
    std::ostringstream err;
    std::streambuf* const old_out = std::cout.rdbuf(out.rdbuf());
    std::streambuf* const old_err = std::cerr.rdbuf(err.rdbuf());
    char name[] = "rompack";
    char* argv[] = {name, nullptr};
    const int status = run_program("rompack", 1, argv, run);
    std::cout.rdbuf(old_out);
    std::cerr.rdbuf(old_err);
    return {status, out.str(), err.str()};
}

TEST(RunProgram, EndsEveryRunWithOneMessageAndItsStatus) {
    struct Row {
        const char* label;
        std::function<int(const std::vector<std::string>&)> run;
        Ended expected;
    };
    const Row rows[] = {
        {"a run",
         [](const auto&) {
             std::cout << "report\n";
             return 0;
         },
         {0, "report\n", ""}},
        {"input error",
         [](const auto&) -> int { throw InputError("output file missing in l"); },
         {1, "output file missing in l\n", ""}},
        {"system error",
         [](const auto&) -> int { throw SystemError("cannot read list file l", 2); },
         {2, "", "rompack: cannot read list file l: No such file or directory\n"}},
        {"memory",
         [](const auto&) -> int { throw std::bad_alloc(); },
         {2, "", "rompack: out of memory\n"}},
        {"a fault of ours",
         [](const auto&) -> int { throw std::logic_error("no mode"); },
         {2, "", "rompack: internal error: no mode\n"}},
        {"not even an exception",
         [](const auto&) -> int { throw 42; },
         {2, "", "rompack: internal error: an exception of unknown type\n"}},
        // What was printed before the failure comes first.
        {"after output",
         [](const auto&) -> int {
             std::cout << "half";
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
