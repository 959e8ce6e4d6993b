/*
 * Checks path handling done purely on text, for POSIX paths and for paths with drive letters. The
 * syntax is an argument, so both sets of rules are tested on whatever system runs the tests.
 * Normalizing comes first; root, parent, final component and join are expected to give normalized
 * results, and ".." is kept throughout, never resolved. The verbatim form, which takes no syntax,
 * is for full Windows paths.
 */
#include "common/path.h"

#include <gtest/gtest.h>

namespace rompack::path {
namespace {

struct PathCase {
    const char* input;
    const char* expected;
};

// Takes the function under test as a pointer, so one loop serves both normalize and root, which
// share a signature. `what` only labels a failure.
void expect_each(Syntax syntax, std::initializer_list<PathCase> cases,
                 std::string (*function)(std::string_view, Syntax), const char* what) {
    for (const PathCase& c : cases) {
        EXPECT_EQ(function(c.input, syntax), c.expected) << what << " of '" << c.input << "'";
    }
}

TEST(PosixPath, Normalizes) {
    // "a/../b" stays as it is because "a" may be a symbolic link, and then removing both parts
    // would lead elsewhere. Exactly two leading slashes are kept, since POSIX lets them have a
    // meaning of their own, while three or more become one. A backslash or a drive letter is
    // ordinary text here, and an empty path becomes ".".
    expect_each(Syntax::posix,
                {
                    {"games/list.txt", "games/list.txt"},
                    {"games//list.txt", "games/list.txt"},
                    {"./games/./list.txt", "games/list.txt"},
                    {"games/", "games"},
                    {"M048GAMES/", "M048GAMES"},
                    {"a/../b", "a/../b"},
                    {"../../x", "../../x"},
                    {"", "."},
                    {".", "."},
                    {"./", "."},
                    {".//.", "."},
                    {"/", "/"},
                    {"/./", "/"},
                    {"//", "//"},
                    {"//server/x/", "//server/x"},
                    {"///x", "/x"},
                    {"/a//b/", "/a/b"},
                    {"a\\b", "a\\b"},
                    {"C:\\x", "C:\\x"},
                    {" lead/trail ", " lead/trail "},
                },
                normalize, "normalize");
}

TEST(DriveLetterPath, Normalizes) {
    // Either slash is accepted and a backslash written. "C:" and "C:\" must stay different: the
    // first means the current folder of the drive, the second its root. In ".\C:\x" the dot is
    // kept, because without it the path would turn into an absolute one; in "a\.\C:" it can go, as
    // "a" still stands in front. A digit is no drive letter, so "1:x" is a plain name.
    expect_each(Syntax::drive_letter,
                {
                    {"games/list.txt", "games\\list.txt"},
                    {"games\\\\list.txt", "games\\list.txt"},
                    {".\\games/.\\list.txt", "games\\list.txt"},
                    {"games\\", "games"},
                    {"a\\..\\b", "a\\..\\b"},
                    {"", "."},
                    {".\\", "."},
                    {"C:", "C:"},
                    {"C:.", "C:"},
                    {"c:\\", "c:\\"},
                    {"C:/", "C:\\"},
                    {"C:\\\\games\\", "C:\\games"},
                    {"C:games\\x", "C:games\\x"},
                    {"\\", "\\"},
                    {"/x/", "\\x"},
                    {"\\\\server\\share\\", "\\\\server\\share"},
                    {"//server/share/x", "\\\\server\\share\\x"},
                    {"1:x", "1:x"},
                    // A drive-looking first component keeps the path relative.
                    {".\\C:\\x", ".\\C:\\x"},
                    {"a\\.\\C:", "a\\C:"},
                    // Shares, verbatim and device paths keep their roots.
                    {R"(\\srv\share\dir\\x\)", R"(\\srv\share\dir\x)"},
                    {R"(\\srv)", R"(\\srv)"},
                    {R"(\\)", R"(\\)"},
                    {R"(\\?\C:\roms\list.txt)", R"(\\?\C:\roms\list.txt)"},
                    {"//?/C:/roms/", R"(\\?\C:\roms)"},
                    {R"(\\?\C:\)", R"(\\?\C:\)"},
                    {R"(\\.\C:\roms)", R"(\\.\C:\roms)"},
                    {R"(\\.\pipe\x)", R"(\\.\pipe\x)"},
                    {R"(\\?\UNC\srv\share\.\x)", R"(\\?\UNC\srv\share\x)"},
                    {R"(\\?\unc\srv\share)", R"(\\?\unc\srv\share)"},
                    {R"(\\?\Volume{1}\x)", R"(\\?\Volume{1}\x)"},
                },
                normalize, "normalize");
}

TEST(DriveLetterPath, TellsItsRoot) {
    expect_each(Syntax::drive_letter,
                {
                    {"x\\y", ""},
                    {"\\x", "\\"},
                    {"C:x", "C:"},
                    {"C:\\x", "C:\\"},
                    {R"(\\srv\share\x)", R"(\\srv\share)"},
                    {R"(\\?\C:\x)", R"(\\?\C:\)"},
                    {R"(\\?\UNC\srv\share\x)", R"(\\?\UNC\srv\share\)"},
                    {R"(\\.\C:\x)", R"(\\.\C:\)"},
                    {R"(\\.\UNC\srv\share\x)", R"(\\.\UNC\srv\share\)"},
                },
                root, "root");
    // The two leading slashes are a root of their own, not a doubled "/".
    EXPECT_EQ(root("/x", Syntax::posix), "/");
    EXPECT_EQ(root("//x", Syntax::posix), "//");
}

TEST(PathSyntaxes, NormalizingTwiceChangesNothing) {
    // Every input is run under both syntaxes, whichever it was written for. Among them are bare or
    // incomplete roots such as "\\?\" and "\\s", where a second pass could easily strip or add a
    // separator.
    const char* inputs[] = {"//",           "///a//",    ".\\C:\\x",        "C:",      "\\\\s\\t\\",
                            "a/./b/../",    "",          "C:..\\x",         "./..",    "\\\\\\x",
                            R"(\\?\C:\x\)", R"(\\.\C:)", R"(\\?\UNC\s\t\)", R"(\\?\)", R"(\\s)"};
    for (const Syntax syntax : {Syntax::posix, Syntax::drive_letter}) {
        for (const char* input : inputs) {
            const std::string once = normalize(input, syntax);
            EXPECT_EQ(normalize(once, syntax), once) << "'" << input << "'";
            // Normalizing must not change what a path is relative to; ".\C:\x" is the input that
            // would fail here if its dot were dropped.
            EXPECT_EQ(is_absolute(once, syntax), is_absolute(input, syntax)) << "'" << input << "'";
        }
    }
}

TEST(PathSyntaxes, TellAbsoluteFromRelative) {
    EXPECT_TRUE(is_absolute("/x", Syntax::posix));
    EXPECT_TRUE(is_absolute("//x", Syntax::posix));
    EXPECT_FALSE(is_absolute("x/y", Syntax::posix));
    EXPECT_FALSE(is_absolute("C:\\x", Syntax::posix));
    EXPECT_TRUE(is_absolute("C:\\x", Syntax::drive_letter));
    EXPECT_TRUE(is_absolute("\\\\server\\x", Syntax::drive_letter));
    EXPECT_TRUE(is_absolute(R"(\\server\share)", Syntax::drive_letter));
    EXPECT_TRUE(is_absolute(R"(\\?\C:\x)", Syntax::drive_letter));
    EXPECT_TRUE(is_absolute(R"(\\.\C:\x)", Syntax::drive_letter));
    // With drive letters, an absolute path needs both a drive or share and a root. "C:x" depends
    // on the current folder of the drive, and "\x" on the current drive, so neither qualifies.
    EXPECT_FALSE(is_absolute("C:", Syntax::drive_letter));
    EXPECT_FALSE(is_absolute("C:x", Syntax::drive_letter));
    EXPECT_FALSE(is_absolute("\\x", Syntax::drive_letter));
    EXPECT_FALSE(is_absolute("x", Syntax::drive_letter));
}

struct JoinCase {
    const char* base;
    const char* relative;
    const char* expected;
};

TEST(PathSyntaxes, Join) {
    // An absolute second part replaces the base. An empty base adds no separator, and a base that
    // already ends in one gets no second. The joined path is normalized, but "games/../X.COM"
    // keeps its "..".
    const JoinCase posix[] = {
        {"games", "HELLO.COM", "games/HELLO.COM"},
        {"", "HELLO.COM", "HELLO.COM"},
        {"", "./HELLO.COM", "HELLO.COM"},
        {"games", "/abs/X.COM", "/abs/X.COM"},
        {"/", "X.COM", "/X.COM"},
        {"//", "X.COM", "//X.COM"},
        {"games", "sub//X.COM/", "games/sub/X.COM"},
        {"games", "../X.COM", "games/../X.COM"},
        {"games", "C:\\X.COM", "games/C:\\X.COM"},
    };
    for (const JoinCase& c : posix) {
        EXPECT_EQ(join(c.base, c.relative, Syntax::posix), c.expected)
            << "posix '" << c.base << "' + '" << c.relative << "'";
    }
    // A second part with its own drive replaces the base even when it is relative, as "D:X.COM"
    // shows. One that starts at a root keeps only the root of the base: "C:\roms" with "\X.COM"
    // gives "C:\X.COM". No separator may be put after a bare "C:", since "C:X.COM" and "C:\X.COM"
    // are different files.
    const JoinCase drive[] = {
        {"games", "HELLO.COM", "games\\HELLO.COM"},
        {"C:\\roms", "sub/X.COM", "C:\\roms\\sub\\X.COM"},
        {"C:\\roms", "D:\\X.COM", "D:\\X.COM"},
        {"C:\\roms", "D:X.COM", "D:X.COM"},
        {"C:\\roms", "\\X.COM", "C:\\X.COM"},
        {"roms", "\\X.COM", "\\X.COM"},
        {"C:", "X.COM", "C:X.COM"},
        {"C:\\", "X.COM", "C:\\X.COM"},
        {"\\\\server\\share", "X.COM", "\\\\server\\share\\X.COM"},
        {"games", "\\\\server\\X.COM", "\\\\server\\X.COM"},
        // An entry from the current drive's root takes the whole root of the
        // list's folder, whichever kind it is.
        {R"(\\srv\share)", R"(\A.COM)", R"(\\srv\share\A.COM)"},
        {R"(\\srv\share\roms)", R"(\A.COM)", R"(\\srv\share\A.COM)"},
        {R"(\\?\C:\roms)", R"(\A.COM)", R"(\\?\C:\A.COM)"},
        {R"(\\?\UNC\srv\share\roms)", R"(\A.COM)", R"(\\?\UNC\srv\share\A.COM)"},
        {R"(\\.\C:\roms)", R"(\A.COM)", R"(\\.\C:\A.COM)"},
        {"C:", R"(\A.COM)", R"(C:\A.COM)"},
        {R"(\roms)", R"(\A.COM)", R"(\A.COM)"},
        {R"(\\?\C:\roms)", "sub/A.COM", R"(\\?\C:\roms\sub\A.COM)"},
        {R"(\\.\C:\roms)", "..\\A.COM", R"(\\.\C:\roms\..\A.COM)"},
        {R"(\\srv\share)", R"(\\?\D:\A.COM)", R"(\\?\D:\A.COM)"},
    };
    for (const JoinCase& c : drive) {
        EXPECT_EQ(join(c.base, c.relative, Syntax::drive_letter), c.expected)
            << "drive '" << c.base << "' + '" << c.relative << "'";
    }
}

TEST(PathSyntaxes, FinalComponentAndParent) {
    struct Row {
        Syntax syntax;
        const char* input;
        // `final` is a keyword only in certain places of a class or function declaration, so it is
        // a valid member name.
        const char* final;
        const char* parent;
    };
    // A path that is only a root has an empty final component and is its own parent, so a loop
    // climbing through parents has to stop there. A single relative name has an empty parent, not
    // ".", which lets join put it back together without a prefix. The parent comes back
    // normalized: "a/b\c" gives "a\b".
    const Row rows[] = {
        {Syntax::posix, "games/list.txt", "list.txt", "games"},
        {Syntax::posix, "list.txt", "list.txt", ""},
        {Syntax::posix, "/list.txt", "list.txt", "/"},
        {Syntax::posix, "//list.txt", "list.txt", "//"},
        {Syntax::posix, "a/b/HELLO.COM/", "HELLO.COM", "a/b"},
        {Syntax::posix, "/", "", "/"},
        {Syntax::posix, ".", ".", ""},
        {Syntax::posix, "..", "..", ""},
        {Syntax::posix, "M048/GAMES", "GAMES", "M048"},
        {Syntax::posix, "a\\b", "a\\b", ""},
        {Syntax::drive_letter, "a\\b", "b", "a"},
        {Syntax::drive_letter, "C:list.txt", "list.txt", "C:"},
        {Syntax::drive_letter, "C:\\list.txt", "list.txt", "C:\\"},
        {Syntax::drive_letter, "C:\\", "", "C:\\"},
        {Syntax::drive_letter, "a/b\\c", "c", "a\\b"},
        {Syntax::drive_letter, R"(\\srv\share\list.txt)", "list.txt", R"(\\srv\share)"},
        {Syntax::drive_letter, R"(\\srv\share)", "", R"(\\srv\share)"},
        {Syntax::drive_letter, R"(\\?\C:\roms\list.txt)", "list.txt", R"(\\?\C:\roms)"},
        {Syntax::drive_letter, R"(\\?\C:\list.txt)", "list.txt", R"(\\?\C:\)"},
        {Syntax::drive_letter, R"(\\.\C:\roms)", "roms", R"(\\.\C:\)"},
        {Syntax::drive_letter, R"(\\?\UNC\srv\share\x)", "x", R"(\\?\UNC\srv\share\)"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(final_component(row.input, row.syntax), row.final) << "'" << row.input << "'";
        EXPECT_EQ(parent(row.input, row.syntax), row.parent) << "'" << row.input << "'";
    }
}

// What Windows reads beyond the length limit: the full path made verbatim.
TEST(DriveLetterPath, VerbatimForm) {
    const PathCase cases[] = {
        {R"(C:\roms\list.txt)", R"(\\?\C:\roms\list.txt)"},
        {R"(C:\)", R"(\\?\C:\)"},
        {R"(\\srv\share\roms\A.COM)", R"(\\?\UNC\srv\share\roms\A.COM)"},
        {R"(\\?\C:\roms)", R"(\\?\C:\roms)"},
        {R"(\\?\UNC\srv\share\x)", R"(\\?\UNC\srv\share\x)"},
        {R"(\\.\C:\roms)", R"(\\.\C:\roms)"},
        // Not a full path of a drive or a share: left for the system to refuse.
        {R"(C:roms)", R"(C:roms)"},
        {R"(\roms)", R"(\roms)"},
        {R"(\\\x)", R"(\\\x)"},
        {"", ""},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(verbatim(c.input), c.expected) << "verbatim of '" << c.input << "'";
    }
}

}  // namespace
}  // namespace rompack::path
