#include "inspect/entry_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace rompack::inspect {
namespace {

TEST(EntryNames, PatternsMatchAsTheirWildcardsAndLetterCaseSay) {
    struct Row {
        const char* name;
        const char* pattern;
        bool ignore_case;
        bool matches;
    };
    const Row rows[] = {
        {"GAME.BAS", "*.BAS", false, true},
        {"GAME.BAS", "G??E.*", false, true},
        {"GAME.BAS", "*", false, true},
        {"", "*", false, true},
        {"GAME.BAS", "GAME", false, false},
        {"GAME.BAS", "*.COM", false, false},
        {"A*B", "A\\*B", false, false},  // no escapes: a backslash is a character
        {"game.bas", "GAME.BAS", false, false},
        {"game.bas", "GAME.BAS", true, true},
        {"GAME.BAS", "g*.b?s", true, true},
        // Only the letters a to z are A to Z: the four characters after z
        // are not the four after Z, nor are letters outside ASCII.
        {"A[B.C", "a{b.c", true, false},
        {"A\\B.C", "a|b.c", true, false},
        {"A]B.C", "a}b.c", true, false},
        {"A^B.C", "a~b.c", true, false},
        {"\xC4.C", "\xE4.C", true, false},
        {"@.C", "`.C", true, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(matches_pattern(row.name, row.pattern, row.ignore_case), row.matches)
            << row.name << " and " << row.pattern;
        // A name with no wildcard is its own pattern.
        if (std::string_view(row.pattern).find_first_of("*?") == std::string_view::npos) {
            EXPECT_EQ(names_equal(row.name, row.pattern, row.ignore_case), row.matches)
                << row.name << " and " << row.pattern;
        }
    }
}

TEST(EntryNames, AnEntrysNumberIsItsDigitsAndNothingElse) {
    struct Row {
        const char* text;
        std::optional<std::uint64_t> number;
    };
    const Row rows[] = {
        {"#1", 1},
        {"#007", 7},
        {"#0", 0},
        {"#32", 32},
        {"#64", 64},
        // Past the last entry a number stays past it, never one that is used.
        {"#65", 65},
        {"#999", 999},
        {"#", std::nullopt},
        {"#1a", std::nullopt},
        {"#-1", std::nullopt},
        {"# 1", std::nullopt},
        {"1", std::nullopt},
        {"A.COM", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(entry_number(row.text), row.number) << row.text;
    }
    const std::optional<std::uint64_t> huge = entry_number("#99999999999999999999999999");
    ASSERT_TRUE(huge.has_value());
    EXPECT_GT(*huge, 64u);
}

}  // namespace
}  // namespace rompack::inspect
