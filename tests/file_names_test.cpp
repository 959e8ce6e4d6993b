#include "files/file_names.h"

#include <gtest/gtest.h>

namespace rompack {
namespace {

TEST(StaysInItsFolder, RefusesNamesThatCouldLeaveTheFolder) {
    for (const char* name : {"", ".", "..", "A/B", "..\\X", "A\x01", "A\x7f", "\t", "/"}) {
        EXPECT_FALSE(stays_in_its_folder(name)) << name;
    }
    for (const char* name : {"A.COM", "...", ".PROFILE", "x y", "A..B", "README"}) {
        EXPECT_TRUE(stays_in_its_folder(name)) << name;
    }
}

TEST(MayWriteFileNamed, JudgesANameAsThePlatformOpensIt) {
    // Names of dots and spaces alone are the folder or its parent on Windows,
    // which drops trailing dots and spaces; elsewhere they are names.
    struct Row {
        const char* name;
        bool posix;
        bool windows;
    };
    const Row rows[] = {
        {"A.COM", true, true},  {"...", true, false}, {". .", true, false},  {".. .", true, false},
        {"A.COM.", true, true}, {"CON", true, false}, {"A:B", true, false},  {"C:X", true, false},
        {"..", false, false},   {"", false, false},   {"A/B", false, false},
    };
    for (const Row& row : rows) {
#ifdef _WIN32
        EXPECT_EQ(may_write_file_named(row.name), row.windows) << row.name;
#else
        EXPECT_EQ(may_write_file_named(row.name), row.posix) << row.name;
#endif
    }
}

}  // namespace
}  // namespace rompack
