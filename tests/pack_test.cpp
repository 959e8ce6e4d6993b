/*
 * Checks the exact text that a run prints, both for a finished image and for a wrong number of
 * arguments.
 */
#include "pack/pack_text.h"

#include <gtest/gtest.h>

#include "driver/run.h"

namespace rompack {
namespace {

TEST(Report, WordsTheResultOfARun) {
    // The size is the free blocks times 4: 57 blocks of 4096 bytes are 228 kiByte. The total after
    // the slash follows the mode, 64 for M048 and 128 for M049.
    EXPECT_EQ(success_report({"M048GAMES.ROM", "M048", 2, 57}),
              "'M048GAMES.ROM' has successfully been created, containing 2 programs.\n"
              "There are 57/64 blocks of 4096 bytes still unused. (= 228 kiByte)\n");
    EXPECT_EQ(success_report({"M048.ROM", "M048", 1, 0}),
              "'M048.ROM' has successfully been created, containing 1 programs.\n"
              "There are 0/64 blocks of 4096 bytes still unused. (= 0 kiByte)\n");
    EXPECT_EQ(success_report({"out/M049X.ROM", "M049", 64, 126}),
              "'out/M049X.ROM' has successfully been created, containing 64 programs.\n"
              "There are 126/128 blocks of 4096 bytes still unused. (= 504 kiByte)\n");
}

TEST(Run, PrintsUsageForAnyArgumentCountButOne) {
    // args[0] is the program's own name, so one argument would be a list of two. Empty strings
    // count as arguments, as the last list shows.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"./rompack"}, {"/usr/bin/rompack", "a", "b"}, {"rp", "", ""}}) {
        StringOutput out;
        StringOutput err;
        EXPECT_EQ(run_rompack(args, out, err), 0);
        EXPECT_EQ(out.str(), "Usage: " + args[0] + " [input_file_list]\n");
    }
}

}  // namespace
}  // namespace rompack
