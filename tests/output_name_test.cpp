/*
 * Checks how the first line of a list gives the mode and the output path. The path is normalized,
 * its last component must begin with a known mode, and ".ROM" is added unless the name already
 * ends in it.
 */
#include "input/output_name.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "support/temp_dir.h"

namespace rompack {
namespace {

TEST(OutputName, GivesModeAndPathWithRomAppendedWhereNeeded) {
    struct Case {
        const char* line;
        const char* modus;
        const char* outputfile;
    };
    // The suffix is compared with its case, so ".rom" gets a second one. Another extension is kept
    // and extended, and "M048." ends up with two dots.
    const Case cases[] = {
        {"M048GAMES", "M048", "M048GAMES.ROM"},
        {"M048", "M048", "M048.ROM"},
        {"M049-TEST.ROM", "M049", "M049-TEST.ROM"},
        {"M048GAMES.BIN", "M048", "M048GAMES.BIN.ROM"},
        {"M048GAMES.rom", "M048", "M048GAMES.rom.ROM"},
        {"M048GAMES/", "M048", "M048GAMES.ROM"},
        {"./out//M049X", "M049", "out/M049X.ROM"},
        {"/tmp/M048X.ROM", "M048", "/tmp/M048X.ROM"},
        {"M048.", "M048", "M048..ROM"},
        {"M0480", "M048", "M0480.ROM"},
        {"M048A.B.ROM", "M048", "M048A.B.ROM"},
        {"lower/M049", "M049", "lower/M049.ROM"},
    };
    for (const Case& c : cases) {
        const ModusAndOutputfile result = get_modus_and_updated_outputfile(c.line);
        EXPECT_EQ(result.modus, c.modus) << c.line;
        EXPECT_EQ(result.outputfile, testing::native(c.outputfile)) << c.line;
    }
}

TEST(OutputName, RefusesStemsWithoutTheModePrefix) {
    // The prefix must match exactly, so lower case, a leading space or a BOM is refused. In
    // "M048/GAMES" only the folder has the prefix, which does not count. "/" has no last component
    // at all.
    const char* lines[] = {
        "m048games", " M048GAMES", "\xef\xbb\xbfM048", "M048/GAMES", "M04", "M050", "GAMES", "./",
        "..",        "/",          "M048/GAMES.ROM"};
    for (const char* line : lines) {
        try {
            get_modus_and_updated_outputfile(line);
            ADD_FAILURE() << "'" << line << "' accepted";
        } catch (const InputError& error) {
            EXPECT_EQ(error.message(),
                      "output file has to begin with one element in ['M048', 'M049']")
                << line;
        }
    }
}

}  // namespace
}  // namespace rompack
