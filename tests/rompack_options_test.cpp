/*
 * Holds rompack's option words to what its parser, help and documents say of them. The first test
 * passes command lines through asks_for_update and then parse_update_args, and compares the
 * request, flattened by said, or the failure's message with one expected text. The others look for
 * the rows of rompack_options in the help, the completion script and the manual; the last two
 * compare whole sets, so an option found on just one side fails too. Those two read from the
 * source folder, which must still be there when the tests run.
 */
#include "driver/rompack_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "driver/help.h"
#include "support/temp_dir.h"

namespace rompack {
namespace {

std::string contents_of(const std::string& relative) {
    const std::string text =
        testing::read_whole_file(std::filesystem::path(ROMPACK_SOURCE_DIR) / relative);
    // Does not stop the test: the caller goes on with the empty text.
    EXPECT_FALSE(text.empty()) << "cannot read " << relative;
    return text;
}

// The edits of a request in one line: "put A.COM; delete #2; rename X Y",
// and ", to NEW" for an output.
std::string said(const UpdateRequest& request) {
    std::string text = request.image + ":";
    for (const Edit& edit : request.edits) {
        text += edit.kind == Edit::Kind::put      ? " put "
                : edit.kind == Edit::Kind::remove ? " delete "
                                                  : " rename ";
        text += edit.operand + (edit.kind == Edit::Kind::rename ? " " + edit.new_name : "") + ";";
    }
    // The output comes last wherever it stood among the words: "-d A -o M049X D" gives "delete A;
    // put D; to M049X".
    return text + (request.output ? " to " + *request.output : "");
}

TEST(RompackOptions, UpdatesWordsAreReadInTheirOrder) {
    struct Row {
        std::vector<std::string> words;  // after "rompack"
        std::string expected;            // the request as `said` gives it, or the failure
    };
    // An option's effect lasts over the words after it: "-d #1 X.COM -p A.COM" is two deletes,
    // then a put.
    const std::vector<Row> rows{
        {{"--update", "I.ROM", "A.COM", "B.COM"}, "I.ROM: put A.COM; put B.COM;"},
        {{"-u", "I.ROM", "-d", "#1", "X.COM", "-p", "A.COM"},
         "I.ROM: delete #1; delete X.COM; put A.COM;"},
        {{"--update=I.ROM", "--delete=A.COM", "B.COM", "--put=C.COM"},
         "I.ROM: delete A.COM; delete B.COM; put C.COM;"},
        // After --rename and --output, words are files to put again.
        {{"-u", "I.ROM", "-d", "A", "--rename", "B", "C", "D"},
         "I.ROM: delete A; rename B C; put D;"},
        {{"-u", "I.ROM", "-d", "A", "-o", "M049X", "D"}, "I.ROM: delete A; put D; to M049X"},
        {{"-u", "I.ROM", "--output=M049X", "--", "-d", "--x"}, "I.ROM: put -d; put --x; to M049X"},
        {{"-u", "-", "-o", "M048X", "A.COM"}, "-: put A.COM; to M048X"},
        {{"-u", "I.ROM", "-"}, "I.ROM: put -;"},
        {{"--update"}, "--update needs the image to change"},
        {{"-u", "I.ROM"}, "--update needs an edit: a file to put, --delete or --rename"},
        {{"-u", "I.ROM", "-d"}, "--delete needs an entry after it"},
        {{"-u", "I.ROM", "-d", "-p", "A"}, "--delete needs an entry after it"},
        {{"-u", "I.ROM", "--put"}, "--put needs a file after it"},
        {{"-u", "I.ROM", "-r", "A"}, "--rename needs the entry and its new name"},
        {{"-u", "I.ROM", "-o"}, "--output needs the new image's path"},
        {{"-u", "I.ROM", "-o", "A", "-o", "B", "C"}, "--output given twice"},
        {{"-u", "I.ROM", "A", "--bogus"}, "unknown option --bogus"},
        {{"-u", "I.ROM", "A", "-x"}, "unknown option -x"},
        {{"-u", "I.ROM", "A", "--help"}, "--help does not go with --update"},
        {{"-u", "I.ROM", "-u", "J.ROM"}, "--update does not go with --update"},
        {{"-u", "-", "A.COM"},
         "standard input cannot be changed in place: name the new image with --output"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args{"rompack"};
        args.insert(args.end(), row.words.begin(), row.words.end());
        std::string label;
        for (const std::string& word : row.words) {
            label += word + " ";
        }
        // Rows that fail to parse must pass here too, even "--update" alone: the bad words are
        // reported by parse_update_args. ASSERT ends the test at the first row not recognised, so
        // later rows are not tried.
        ASSERT_TRUE(asks_for_update(args)) << label;
        const Expected<UpdateRequest> parsed = parse_update_args(args);
        EXPECT_EQ(parsed ? said(*parsed) : parsed.failure().message, row.expected) << label;
    }
    EXPECT_FALSE(asks_for_update({"rompack", "list.txt"}));
    EXPECT_FALSE(asks_for_update({"rompack", "--delete", "x"}));
    EXPECT_FALSE(asks_for_update({"rompack"}));
}

TEST(RompackOptions, TheHelpHasALineForEachRowAndTheUsageTheEditsNames) {
    const std::string help = rompack_help();
    // Goes one way only: a line of the help without a row in the table is not noticed.
    for (const RompackOption& row : rompack_options) {
        const std::string names = std::string("  -") + row.letter + ", --" + row.name;
        EXPECT_NE(help.find(names), std::string::npos) << row.name;
    }
    const std::string usage = update_usage();
    // Written out by hand, not taken from the table, so a new kind of edit has to be added here.
    for (const char* name : {"--update IMAGE", "--output NEW", "--delete ENTRY...",
                             "--rename ENTRY NAME", "FILE..."}) {
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    }
}

std::set<std::string> words_in(const std::string& text) {
    std::set<std::string> words;
    std::istringstream list(text);
    for (std::string word; list >> word;) {
        words.insert(word);
    }
    return words;
}

// The bash completion offers the table's options: those that stand first,
// and those that go after --update's image.
TEST(RompackOptions, TheBashCompletionOffersTheTablesOptions) {
    const std::string script = contents_of("docs/completion/rompack");
    std::set<std::string> offered;
    // Sees only word lists in single quotes straight after "compgen -W"; options offered in
    // another way would count as absent.
    const std::regex lists("compgen -W '([^']*)'");
    for (auto it = std::sregex_iterator(script.begin(), script.end(), lists);
         it != std::sregex_iterator(); ++it) {
        for (const std::string& word : words_in((*it)[1].str())) {
            // Catches a word that stands in two lists; one repeated within a list is already
            // merged by words_in.
            EXPECT_TRUE(offered.insert(word).second) << word << " offered twice";
        }
    }
    std::set<std::string> rows;
    for (const RompackOption& row : rompack_options) {
        rows.insert(std::string("--") + row.name);
    }
    EXPECT_EQ(offered, rows);
}

// The manual has a heading for each option: ".BR \-h ", " \-\-help", or
// ".BI \-d " entry\fR ..., " \-\-delete ..." for one that takes words.
TEST(RompackOptions, TheManualHasAHeadingForEachRow) {
    const std::string manual = contents_of("docs/rompack.1.in");
    std::set<std::string> headings;
    // The long name lands in group 2 for a plain option and in group 3 for one with words: "\-h"
    // gives "h" and "help", "\-d" gives "d" and "delete". The leading \n keeps to requests at the
    // start of a line, and [a-z]+ takes no hyphen, so a long name with one would not be read
    // whole.
    const std::regex heading(
        R"(\n\.B[RI] \\-([a-zA-Z]) (?:", " \\-\\-([a-z]+)|" [a-z ]+\\fR[ .]*, " \\-\\-([a-z]+) ))");
    for (auto it = std::sregex_iterator(manual.begin(), manual.end(), heading);
         it != std::sregex_iterator(); ++it) {
        headings.insert("-" + (*it)[1].str() + " --" +
                        ((*it)[2].matched ? (*it)[2].str() : (*it)[3].str()));
    }
    std::set<std::string> rows;
    for (const RompackOption& row : rompack_options) {
        rows.insert(std::string("-") + row.letter + " --" + row.name);
    }
    // Letter and long name are compared as a pair, so a heading with the wrong letter shows up
    // twice: as one too many and as one lacking.
    EXPECT_EQ(headings, rows);
}

}  // namespace
}  // namespace rompack
