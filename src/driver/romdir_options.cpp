#include "driver/romdir_options.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/invariant.h"
#include "common/joined.h"

namespace rompack {

namespace {

// The row of the option whose short name is `letter`, or nullptr.
const RomdirOption* row_of(int letter) {
    for (const RomdirOption& row : romdir_options) {
        if (row.letter == letter) {
            return &row;
        }
    }
    return nullptr;
}

// The option as the user would write it: "--compare", or "-x" for one we do
// not know.
std::string option_name(int letter) {
    if (const RomdirOption* row = row_of(letter)) {
        return std::string("--") + row->name;
    }
    return std::string("-") + static_cast<char>(letter);
}

// The options of `letters` by their long names: "--json and --all-problems",
// "--extract or --print".
std::string names_of(std::string_view letters, std::string_view last_joint) {
    std::vector<std::string> names;
    for (const char letter : letters) {
        names.push_back(option_name(letter));
    }
    return listed(names, last_joint);
}

// Whether `count` images are as many as one of a row's forms ("OLD NEW")
// name: one a word, or at least those with "...".
bool takes_as_many(const RomdirOption& row, std::size_t count) {
    const std::vector<std::string> forms = image_forms(row);
    return std::any_of(forms.begin(), forms.end(), [&](std::string_view form) {
        const std::size_t words =
            form.empty() ? 0 : 1 + std::size_t(std::count(form.begin(), form.end(), ' '));
        return form.ends_with("...") ? count >= words : count == words;
    });
}

// Why `value` is not one of the values a row takes: "option --color takes
// auto, always or never, not sometimes".
Outcome check_value(const RomdirOption& row, std::string_view value) {
    if (row.values == nullptr) {
        return {};
    }
    // Split by hand: a string stream would bring the streams and their
    // locales into the page's module.
    std::vector<std::string> words;
    for (std::string_view rest = row.values; !rest.empty();) {
        const std::size_t end = std::min(rest.find(' '), rest.size());
        const std::string_view word = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (word.empty()) {
            continue;
        }
        if (word == value) {
            return {};
        }
        words.emplace_back(word);
    }
    return Failure{"option --" + std::string(row.name) + " takes " + listed(words, " or ") +
                   ", not " + std::string(value)};
}

// Why the options given (their letters, `seen`) do not go together by the
// rows' rules, or with that many images.
Outcome check_options(const RomdirOptions& options, std::string_view seen) {
    const auto given = [&](char letter) { return seen.find(letter) != std::string_view::npos; };
    for (const RomdirOption& row : romdir_options) {
        if (row.alone && given(row.letter)) {
            return {};
        }
    }
    for (const RomdirOption& row : romdir_options) {
        if (row.goes_only_with == nullptr || !given(row.letter)) {
            continue;
        }
        const std::string_view allowed = row.goes_only_with;
        for (const char letter : seen) {
            if (letter != row.letter && allowed.find(letter) == std::string_view::npos) {
                return Failure{option_name(row.letter) + " goes with no other option but " +
                               names_of(allowed, " and ")};
            }
        }
        if (!takes_as_many(row, options.images.size())) {
            return Failure{option_name(row.letter) + " takes " + row.images_said};
        }
        return {};
    }
    for (const RomdirOption& row : romdir_options) {
        if (row.needs_one_of != nullptr && given(row.letter) &&
            std::none_of(row.needs_one_of, row.needs_one_of + std::strlen(row.needs_one_of),
                         given)) {
            return Failure{option_name(row.letter) + " goes with " +
                           names_of(row.needs_one_of, " or ")};
        }
    }
    if (options.images.empty()) {
        return Failure{"no image given"};
    }
    return {};
}

// Why the images cannot all be read: standard input can be read once.
Outcome check_images(const RomdirOptions& options) {
    if (std::count(options.images.begin(), options.images.end(), "-") > 1) {
        return Failure{"- (standard input) given twice: it can be read once"};
    }
    return {};
}

// getopt's tables, from the options' rows: the short names, with a colon
// after one that takes a value and a leading colon to tell a missing value
// from an unknown option; and the long names.
struct GetoptTables {
    std::string letters = ":";
    std::vector<option> table;
};

GetoptTables getopt_tables() {
    GetoptTables tables;
    for (const RomdirOption& row : romdir_options) {
        tables.letters += row.letter;
        if (row.value) {
            tables.letters += ':';
        }
        tables.table.push_back(
            {row.name, row.value ? required_argument : no_argument, nullptr, row.letter});
    }
    tables.table.push_back({nullptr, 0, nullptr, 0});
    return tables;
}

}  // namespace

std::vector<std::string> image_forms(const RomdirOption& row) {
    std::vector<std::string> forms;
    std::string_view images = row.images;
    for (std::size_t bar; (bar = images.find('|')) != std::string_view::npos;) {
        forms.emplace_back(images.substr(0, bar));
        images.remove_prefix(bar + 1);
    }
    forms.emplace_back(images);
    return forms;
}

Expected<RomdirOptions> parse_romdir_args(const std::vector<std::string>& args) {
    const GetoptTables tables = getopt_tables();
    // getopt_long reorders the words it is given: give it copies.
    std::vector<std::string> words(args.begin(), args.end());
    if (words.empty()) {
        words.emplace_back("romdir");
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    opterr = 0;  // the messages are ours
    optind = 0;  // from the start, whatever an earlier call left
    RomdirOptions options;
    std::string seen;  // the letters of the options given, in their order
    for (int code; (code = getopt_long(argc, argv.data(), tables.letters.c_str(),
                                       tables.table.data(), nullptr)) != -1;) {
        // "--json=1": getopt_long says "unknown" (glibc) or "needs a value"
        // (MinGW) for a value given to an option that takes none.
        const std::string_view word =
            optind > 0 && optind <= argc ? argv[static_cast<std::size_t>(optind - 1)] : "";
        if ((code == '?' || code == ':') && optopt != 0 && word.starts_with("--") &&
            word.find('=') != std::string_view::npos && row_of(optopt) && !row_of(optopt)->value) {
            return Failure{"option " + option_name(optopt) + " takes no value"};
        }
        if (code == '?') {
            return Failure{"unknown option " + (optopt != 0
                                                    ? std::string("-") + static_cast<char>(optopt)
                                                    : std::string(word))};
        }
        if (code == ':') {
            return Failure{"option " + option_name(optopt) + " needs a value"};
        }
        // getopt gives back only the short names of the table.
        const RomdirOption* row = row_of(code);
        ROMPACK_INVARIANT(row != nullptr);
        if (!row->again && std::find(seen.begin(), seen.end(), code) != seen.end()) {
            return Failure{"option " + option_name(code) + " given twice"};
        }
        if (row->value) {
            if (Outcome failure = check_value(*row, optarg)) {
                return std::move(*failure);
            }
        }
        seen += row->letter;
        row->take(options, optarg);
    }
    options.images.assign(argv.begin() + optind, argv.begin() + argc);
    if (Outcome failure = check_options(options, seen)) {
        return std::move(*failure);
    }
    if (!options.help && !options.version) {
        if (Outcome failure = check_images(options)) {
            return std::move(*failure);
        }
    }
    return options;
}

}  // namespace rompack
