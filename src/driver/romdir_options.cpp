#include "driver/romdir_options.h"

#include <getopt.h>

#include <algorithm>

#include "common/invariant.h"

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

// Why the options do not go together, or with that many images.
Outcome check_options(const RomdirOptions& options) {
    if (options.diff) {
        if (options.compare || options.extract || options.print || !options.only.empty() ||
            options.force) {
            return Failure{"--diff goes with no other option but --json and --all-problems"};
        }
        if (options.images.size() != 2) {
            return Failure{"--diff takes two images, the old one and the new one"};
        }
        return {};
    }
    if (options.print) {
        if (options.json || options.extract || !options.only.empty() || options.all_problems) {
            return Failure{"--print goes with no other option but --compare and --force"};
        }
        if (options.images.size() != 1) {
            return Failure{"--print takes one image"};
        }
        return {};
    }
    if (options.force && !options.extract) {
        return Failure{"--force goes with --extract or --print"};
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

}  // namespace

Expected<RomdirOptions> parse_romdir_args(const std::vector<std::string>& args) {
    // getopt's tables, from the options' rows: a colon after a short name
    // that takes a value, and the leading colon to tell a missing value from
    // an unknown option.
    std::string letters = ":";
    std::vector<option> table;
    for (const RomdirOption& row : romdir_options) {
        letters += row.letter;
        if (row.value) {
            letters += ':';
        }
        table.push_back(
            {row.name, row.value ? required_argument : no_argument, nullptr, row.letter});
    }
    table.push_back({nullptr, 0, nullptr, 0});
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
    std::vector<int> seen;
    for (int code;
         (code = getopt_long(argc, argv.data(), letters.c_str(), table.data(), nullptr)) != -1;) {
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
        seen.push_back(code);
        row->take(options, optarg);
    }
    options.images.assign(argv.begin() + optind, argv.begin() + argc);
    if (!options.help && !options.version) {
        if (Outcome failure = check_options(options)) {
            return std::move(*failure);
        }
        if (Outcome failure = check_images(options)) {
            return std::move(*failure);
        }
    }
    return options;
}

}  // namespace rompack
