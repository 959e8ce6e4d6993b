/*
 * Checks resolve_name, which takes the last component of a path and returns it unchanged if it
 * keeps the limits: a stem of at most 8 characters, an extension of at most 3, and ASCII only. A
 * name that breaks a rule raises an InputError with the text of the first rule broken.
 */
#include "input/name_rules.h"

#include <gtest/gtest.h>

#include "common/error.h"

namespace rompack {
namespace {

TEST(NameRules, AcceptNamesWithinTheLimitsAsTheyAre) {
    struct Case {
        const char* path;
        const char* name;
    };
    // Folders are not measured, and a trailing slash is dropped. A leading dot belongs to the
    // stem, so ".PROFILE" is exactly 8 characters long. Lower case, spaces and tabs pass without
    // being changed.
    const Case cases[] = {
        {"games/HELLO.COM", "HELLO.COM"},
        {"LONGNAME.COM", "LONGNAME.COM"},
        {"LONGFOLDERNAME/A.COM", "A.COM"},
        {"HELLO.COM/", "HELLO.COM"},
        {"PROG.", "PROG."},
        {"A.B.C", "A.B.C"},
        {".PROFILE", ".PROFILE"},
        {"README", "README"},
        {"..X", "..X"},
        {"lower c.x y", "lower c.x y"},
        {"A\tB.C", "A\tB.C"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolve_name(c.path), c.name) << c.path;
    }
}

TEST(NameRules, RefuseInTheirOrder) {
    struct Case {
        const char* path;
        const char* message;
    };
    // "LONGNAME1.COMX" breaks two rules and is reported for its stem, and nine letters outside
    // ASCII are also reported for their length, not for their kind. The dot does not count towards
    // the 3 characters of the extension.
    const Case cases[] = {
        {"g/LONGNAME1.COM", "stem 'LONGNAME1' of 'LONGNAME1.COM' is longer than 8 characters"},
        {"A.COMX", "extension 'COMX' of 'A.COMX' is longer than 3 characters"},
        {".PROFILES", "stem '.PROFILES' of '.PROFILES' is longer than 8 characters"},
        {"LONGNAME1.COMX", "stem 'LONGNAME1' of 'LONGNAME1.COMX' is longer than 8 characters"},
        {"J\xc3\xb6rg.COM",
         "only the first 128 ascii characters are allowed, 'J\xc3\xb6rg.COM' contains forbidden "
         "ones"},
        {"A.\xc3\xa4",
         "only the first 128 ascii characters are allowed, 'A.\xc3\xa4' contains "
         "forbidden ones"},
        // Eight letters outside ASCII are eight characters, not sixteen bytes.
        {"\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4."
         "\xc3\xa4\xc3\xa4\xc3\xa4",
         "only the first 128 ascii characters are allowed, "
         "'\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4."
         "\xc3\xa4\xc3\xa4\xc3\xa4' "
         "contains forbidden ones"},
        {"\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4.COM",
         "stem '\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4' of "
         "'\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4.COM' is longer "
         "than 8 characters"},
    };
    for (const Case& c : cases) {
        try {
            resolve_name(c.path);
            ADD_FAILURE() << c.path << " accepted";
        } catch (const InputError& error) {
            EXPECT_EQ(error.message(), c.message) << c.path;
        }
    }
}

}  // namespace
}  // namespace rompack
