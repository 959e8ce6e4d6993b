/*
 * Checks that split_name cuts a name at its last dot, keeping that dot with the extension, and
 * leaves the extension empty when nothing but dots stands before it.
 */
#include "common/name_split.h"

#include <gtest/gtest.h>

namespace rompack {
namespace {

struct SplitCase {
    const char* name;
    const char* stem;
    const char* extension;
};

TEST(SplitName, SplitsAtTheLastDotUnlessOnlyDotsStandBeforeIt) {
    // In each row stem and extension put together give the name again. "A.." splits into "A." and
    // ".", because a letter stands before the last dot.
    const SplitCase cases[] = {
        {"GAME.BAS", "GAME", ".BAS"}, {"A.B.C", "A.B", ".C"},
        {"PROG.", "PROG", "."},       {".PROFILE", ".PROFILE", ""},
        {"..X", "..X", ""},           {"README", "README", ""},
        {"...", "...", ""},           {"", "", ""},
        {"A..", "A.", "."},           {".A.B", ".A", ".B"},
        {"..A.COM", "..A", ".COM"},   {"x y.c d", "x y", ".c d"},
    };
    for (const SplitCase& c : cases) {
        const NameParts parts = split_name(c.name);
        EXPECT_EQ(parts.stem, c.stem) << "name '" << c.name << "'";
        EXPECT_EQ(parts.extension, c.extension) << "name '" << c.name << "'";
    }
}

}  // namespace
}  // namespace rompack
