#include "driver/romdir_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "driver/help.h"

namespace rompack {
namespace {

std::string contents_of(const std::string& relative) {
    std::ifstream in(std::string(ROMPACK_SOURCE_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << relative;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string joined_words(const std::set<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

// The options of the table as one kind of word: every long name, or the long
// and short names of those that take a value.
std::set<std::string> table_words(bool only_with_value) {
    std::set<std::string> words;
    for (const RomdirOption& row : romdir_options) {
        if (only_with_value && !row.value) {
            continue;
        }
        words.insert(std::string("--") + row.name);
        if (only_with_value) {
            words.insert(std::string("-") + row.letter);
        }
    }
    return words;
}

TEST(RomdirOptions, EachRowHasNamesOfItsOwnAndSetsSomething) {
    std::set<std::string> names;
    std::set<char> letters;
    for (const RomdirOption& row : romdir_options) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name << " twice";
        EXPECT_TRUE(letters.insert(row.letter).second) << row.letter << " twice";
        // What a row sets when its option is taken: not the defaults.
        RomdirOptions taken;
        row.take(taken, "VALUE");
        RomdirOptions defaults;
        EXPECT_FALSE(taken.json == defaults.json && taken.compare == defaults.compare &&
                     taken.extract == defaults.extract && taken.only == defaults.only &&
                     taken.print == defaults.print && taken.diff == defaults.diff &&
                     taken.all_problems == defaults.all_problems &&
                     taken.ignore_case == defaults.ignore_case && taken.map == defaults.map &&
                     taken.color == defaults.color && taken.plan == defaults.plan &&
                     taken.force == defaults.force && taken.help == defaults.help &&
                     taken.version == defaults.version)
            << row.name << " sets nothing";
    }
}

TEST(RomdirOptions, TheHelpHasALineForEachRowAndTheUsageItsNames) {
    const std::string help = romdir_help();
    const std::string usage = romdir_usage();
    for (const RomdirOption& row : romdir_options) {
        const std::string heading = std::string("  -") + row.letter + ", --" + row.name +
                                    (row.value ? std::string("=") + row.value : "");
        EXPECT_NE(help.find("\n" + heading + " "), std::string::npos) << heading;
        if (std::string_view(row.name) != "help" && std::string_view(row.name) != "version") {
            const std::string spelled =
                std::string("--") + row.name + (row.value ? std::string(" ") + row.value : "");
            EXPECT_NE(usage.find(spelled), std::string::npos) << spelled;
        }
    }
}

// The bash completion is a script of its own: its words must be the table's.
TEST(RomdirOptions, TheBashCompletionOffersTheTablesOptions) {
    const std::string script = contents_of("docs/completion/romdir");
    // The words offered for "--", in compgen -W '...'.
    const std::smatch offered = [&] {
        std::smatch match;
        EXPECT_TRUE(std::regex_search(script, match, std::regex("compgen -W '([^']*)'")));
        return match;
    }();
    std::set<std::string> words;
    std::istringstream list(offered.size() > 1 ? offered[1].str() : "");
    for (std::string word; list >> word;) {
        words.insert(word);
    }
    EXPECT_EQ(joined_words(words), joined_words(table_words(false)));
    // The options after which a value is completed, or nothing: each case
    // of `case $previous in`, as "--compare | -c)".
    std::set<std::string> with_value;
    const std::regex pattern(R"(\n\s*((?:-[-a-z]+)(?: \| -[-a-zA-Z]+)*)\))");
    for (auto it = std::sregex_iterator(script.begin(), script.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        std::istringstream names((*it)[1].str());
        for (std::string name; names >> name;) {
            if (name != "|") {
                with_value.insert(name);
            }
        }
    }
    with_value.erase("--");  // "after --, every word is an image"
    EXPECT_EQ(joined_words(with_value), joined_words(table_words(true)));
}

// The manual has a heading for each option, as ".BR \-j ", " \-\-json", or
// ".BI \-c " list\fR, " \-\-compare ..." for one that takes a value.
TEST(RomdirOptions, TheManualHasAHeadingForEachRow) {
    const std::string manual = contents_of("docs/romdir.1.in");
    std::set<std::string> headings;
    const std::regex heading(
        R"(\n\.B[RI] \\-([a-zA-Z]) (?:", " \\-\\-([a-z\\-]+)|" [a-z]+\\fR, " \\-\\-([a-z\\-]+) ))");
    for (auto it = std::sregex_iterator(manual.begin(), manual.end(), heading);
         it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[2].matched ? (*it)[2].str() : (*it)[3].str();
        // The manual writes each hyphen as "\-".
        name = std::regex_replace(name, std::regex(R"(\\-)"), "-");
        headings.insert("-" + (*it)[1].str() + " --" + name);
    }
    std::set<std::string> rows;
    for (const RomdirOption& row : romdir_options) {
        rows.insert(std::string("-") + row.letter + " --" + row.name);
    }
    EXPECT_EQ(joined_words(headings), joined_words(rows));
}

TEST(RomdirOptions, AWayOfRunningOfItsOwnTakesTheOptionsOfItsRowAndNoOthers) {
    // Each other option beside --print and beside --diff, with the images
    // that each takes: refused with the message its row makes, unless the
    // row names it.
    const auto words_of = [](const RomdirOption& row) {
        std::vector<std::string> words{std::string("--") + row.name};
        if (row.value) {
            // A value the row takes: the first of those it names ("auto ...").
            const std::string_view values = row.values ? row.values : "VALUE";
            words.emplace_back(values.substr(0, values.find(' ')));
        }
        return words;
    };
    for (const RomdirOption& mode : romdir_options) {
        if (mode.goes_only_with == nullptr) {
            continue;
        }
        // The images of its first form, and for the count, of its last.
        const auto images_of = [](const std::string& form) {
            std::vector<std::string> images;
            std::istringstream names(form);
            for (std::string image; names >> image;) {
                images.push_back(image + ".ROM");
            }
            return images;
        };
        std::vector<std::string> images = images_of(image_forms(mode).front());
        for (const RomdirOption& other : romdir_options) {
            if (&other == &mode || other.alone) {
                continue;
            }
            std::vector<std::string> args{"romdir"};
            for (const auto* row : {&mode, &other}) {
                const std::vector<std::string> words = words_of(*row);
                args.insert(args.end(), words.begin(), words.end());
            }
            args.insert(args.end(), images.begin(), images.end());
            const Expected<RomdirOptions> parsed = parse_romdir_args(args);
            const bool allowed =
                std::string_view(mode.goes_only_with).find(other.letter) != std::string_view::npos;
            SCOPED_TRACE(std::string(mode.name) + " with " + other.name);
            if (allowed) {
                EXPECT_TRUE(parsed) << parsed.failure().message;
            } else {
                // Of two ways of running, the one the table has first speaks.
                const RomdirOption& first =
                    other.goes_only_with != nullptr && &other < &mode ? other : mode;
                ASSERT_FALSE(parsed);
                EXPECT_EQ(parsed.failure().message.find(std::string("--") + first.name +
                                                        " goes with no other option but "),
                          0u)
                    << parsed.failure().message;
            }
        }
        // And with one image more, refused by its count, unless it takes any number.
        if (std::string_view(mode.images).ends_with("...")) {
            continue;
        }
        images = images_of(image_forms(mode).back());
        std::vector<std::string> args{"romdir"};
        const std::vector<std::string> words = words_of(mode);
        args.insert(args.end(), words.begin(), words.end());
        args.insert(args.end(), images.begin(), images.end());
        args.emplace_back("MORE.ROM");
        const Expected<RomdirOptions> parsed = parse_romdir_args(args);
        ASSERT_FALSE(parsed) << mode.name;
        EXPECT_EQ(parsed.failure().message,
                  std::string("--") + mode.name + " takes " + mode.images_said);
    }
}

}  // namespace
}  // namespace rompack
