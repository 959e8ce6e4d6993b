/*
 * Checks how the raw bytes of a list are cut into lines: LF, CR LF and a lone CR end a line, white
 * space is trimmed at the end only, and lines left blank are dropped. Invalid UTF-8 raises a
 * SystemError that names the source and the line. The result holds views of the input and a count
 * of all lines that are not blank, which may exceed the number kept when a limit is given. The
 * character helpers used on names are checked at the end.
 */
#include "input/list_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"

namespace rompack {
namespace {

using Lines = std::vector<std::string>;

// The kept lines as strings, and that every line was kept.
Lines split(std::string_view bytes, std::string_view source) {
    // Without a third argument no line may be lost, so the kept lines and the count must agree.
    // The strings returned are copies and do not depend on `bytes`.
    const ListLines lines = split_list_lines(bytes, source);
    EXPECT_EQ(lines.kept.size(), lines.count);
    return {lines.kept.begin(), lines.kept.end()};
}

struct LinesCase {
    const char* label;
    std::string bytes;
    Lines expected;
};

TEST(SplitListLines, EndsLinesTrimsAndDropsBlankOnes) {
    // Some literals are cut in two because a hex escape takes in every hex digit that follows:
    // "\x0b" directly before "B" would be read as one longer escape. The case with a NUL gives its
    // length, since a string built from a plain literal would stop there. U+2028 ends no line but
    // is trimmed at the end of one. A BOM is kept, so it becomes part of the output name.
    const LinesCase cases[] = {
        {"empty file", "", {}},
        {"blank lines only", "\n\r\n  \t\n\r", {}},
        {"LF", "M048\nA.COM\n", {"M048", "A.COM"}},
        {"CR LF", "M048\r\nA.COM\r\n", {"M048", "A.COM"}},
        {"lone CR", "M048\rA.COM", {"M048", "A.COM"}},
        {"LF CR is two ends", "M048\n\rA.COM", {"M048", "A.COM"}},
        {"no final line end", "M048\nA.COM", {"M048", "A.COM"}},
        {"blank lines anywhere", "\n\nM048\n\n\nA.COM\n\n", {"M048", "A.COM"}},
        {"trailing ASCII white space",
         "M048 \t\x0b\x0c\x1c\x1d\x1e\x1f\nA.COM  ",
         {"M048", "A.COM"}},
        {"leading space stays", "  M048\n\tA.COM", {"  M048", "\tA.COM"}},
        {"inner space stays", "A B.COM \n", {"A B.COM"}},
        {"VT and U+2028 do not end a line",
         "A\x0b"
         "B\xe2\x80\xa8"
         "C\n",
         {"A\x0b"
          "B\xe2\x80\xa8"
          "C"}},
        {"form feed inside a line",
         "A\x0c"
         "B",
         {"A\x0c"
          "B"}},
        {"trailing Unicode white space",
         "A\xc2\x85\xc2\xa0\xe1\x9a\x80\xe2\x80\x80\xe2\x80\x8a\xe2\x80\xa8\xe2\x80\xa9"
         "\xe2\x80\xaf\xe2\x81\x9f\xe3\x80\x80",
         {"A"}},
        {"zero width space is not white space", "A\xe2\x80\x8b", {"A\xe2\x80\x8b"}},
        {"BOM stays in the first line", "\xef\xbb\xbfM048\nA.COM", {"\xef\xbb\xbfM048", "A.COM"}},
        {"NUL is a character", std::string("A\0B\n", 4), {std::string("A\0B", 3)}},
        {"non-ASCII names kept as written", "J\xc3\xb6rg.COM\n", {"J\xc3\xb6rg.COM"}},
        {"four-byte character", "\xf0\x9f\x8e\xae.COM", {"\xf0\x9f\x8e\xae.COM"}},
    };
    for (const LinesCase& c : cases) {
        EXPECT_EQ(split(c.bytes, "list.txt"), c.expected) << c.label;
    }
}

TEST(SplitListLines, RejectsInvalidUtf8NamingTheLine) {
    struct Bad {
        const char* label;
        std::string bytes;
        const char* message;
    };
    const Bad cases[] = {
        {"stray continuation byte", "\x80", "g/l.txt:1: not valid UTF-8"},
        {"Latin-1 byte on line 3", "M048\nA.COM\nJ\xf6rg.COM\n", "g/l.txt:3: not valid UTF-8"},
        {"lines counted over CR LF and CR", "a\r\nb\rc\n\n\xff", "g/l.txt:5: not valid UTF-8"},
        {"truncated sequence at the end", "ok\n\xe2\x80", "g/l.txt:2: not valid UTF-8"},
        {"truncated before a line end", "\xc3\nA", "g/l.txt:1: not valid UTF-8"},
        {"overlong slash", "\xc0\xaf", "g/l.txt:1: not valid UTF-8"},
        {"overlong three bytes", "\xe0\x80\xaf", "g/l.txt:1: not valid UTF-8"},
        {"overlong four bytes", "\xf0\x80\x80\xaf", "g/l.txt:1: not valid UTF-8"},
        {"encoded surrogate", "\xed\xa0\x80", "g/l.txt:1: not valid UTF-8"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", "g/l.txt:1: not valid UTF-8"},
        {"lead byte F5", "\xf5\x80\x80\x80", "g/l.txt:1: not valid UTF-8"},
        {"invalid trailing white space is still invalid", "A  \xa0", "g/l.txt:1: not valid UTF-8"},
    };
    for (const Bad& c : cases) {
        try {
            split_list_lines(c.bytes, "g/l.txt");
            ADD_FAILURE() << c.label << ": no error";
        } catch (const SystemError& error) {
            EXPECT_EQ(error.message(), c.message) << c.label;
        }
    }
}

TEST(SplitListLines, AcceptsTheEdgesOfValidUtf8) {
    // The first and last code points of two bytes (U+0080, U+07FF), of three (U+0800, U+FFFF) and
    // of four (U+10000, U+10FFFF), with U+D7FF and U+E000 on either side of the surrogates: eight
    // characters in 24 bytes.
    const std::string edges =
        "\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf"
        "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf";
    EXPECT_EQ(split(edges, "l"), Lines{edges});
    EXPECT_EQ(character_count(edges), 8u);
}

TEST(SplitListLines, KeepsTheFirstLinesAndCountsAndChecksThemAll) {
    const std::string bytes = "M048\n\nA\r\nB  \nC\n\n";
    const ListLines two = split_list_lines(bytes, "l", 2);
    EXPECT_EQ(Lines(two.kept.begin(), two.kept.end()), (Lines{"M048", "A"}));
    // M048, A, B and C count; the blank lines do not, and the limit of 2 has no effect on the
    // number.
    EXPECT_EQ(two.count, 4u);
    // The kept lines are views of the bytes, not copies.
    EXPECT_EQ(two.kept[1].data(), bytes.data() + 6);
    // A limit of 0 keeps nothing; it does not mean "no limit".
    EXPECT_EQ(split_list_lines(bytes, "l", 0).count, 4u);
    EXPECT_TRUE(split_list_lines(bytes, "l", 0).kept.empty());
    // A line past the kept ones is still decoded.
    try {
        // Only "M048" is kept, but the bad byte three lines further down must still be found.
        split_list_lines("M048\nA\nB\n\xff\n", "l", 1);
        ADD_FAILURE() << "no error";
    } catch (const SystemError& error) {
        EXPECT_EQ(error.message(), "l:4: not valid UTF-8");
    }
}

TEST(CharacterCount, CountsCodePointsNotBytes) {
    EXPECT_EQ(character_count(""), 0u);
    EXPECT_EQ(character_count("LONGNAME"), 8u);
    // Three characters of two bytes each.
    EXPECT_EQ(character_count("\xc3\xa4\xc3\xb6\xc3\xbc"), 3u);
    EXPECT_EQ(character_count("\xf0\x9f\x8e\xae"), 1u);
    // NUL and 0x7F are the outer ends of ASCII, and both are accepted.
    EXPECT_TRUE(is_ascii(std::string("A\0\x7f", 3)));
    EXPECT_FALSE(is_ascii("\xc3\xa4"));
}

}  // namespace
}  // namespace rompack
