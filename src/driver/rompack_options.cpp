#include "driver/rompack_options.h"

#include <optional>
#include <string_view>
#include <utility>

namespace rompack {

namespace {

// The row of the option that `word` names ("--delete", "-d"), with the value
// given after "=" in `value`; nullptr for no option of --update's.
const RompackOption* option_of(std::string_view word, std::optional<std::string>& value) {
    value.reset();
    std::string_view name;
    if (word.size() == 2 && word[0] == '-' && word[1] != '-') {
        for (const RompackOption& row : rompack_options) {
            if (row.letter == word[1]) {
                name = row.name;
            }
        }
    } else if (word.substr(0, 2) == "--") {
        name = word.substr(2);
        if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
            value = std::string(name.substr(equals + 1));
            name = name.substr(0, equals);
        }
    }
    for (const RompackOption& row : rompack_options) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}

bool is_option_like(std::string_view word) {
    return word.size() > 1 && word[0] == '-';
}

// What the words of the command line have built so far.
struct Parse {
    UpdateRequest request;
    Edit::Kind kind = Edit::Kind::put;  // what a word that is no option is
    bool words_only = false;            // after "--"
    std::size_t words_since = 0;        // words since --put or --delete
    std::string last_option;            // "--put", "--delete", "" for none yet
};

// Why the last --put or --delete is not done: it has no word after it.
Outcome unfinished(const Parse& parse) {
    if (parse.last_option.empty() || parse.words_since != 0) {
        return {};
    }
    return Failure{parse.last_option + " needs " +
                   (parse.kind == Edit::Kind::put ? "a file" : "an entry") + " after it"};
}

// Takes the option of `row`, with the value after its "=", if any, or the
// words after it (`at` moved past them); after any but --put and --delete,
// a word that is no option is a file to put.
Outcome take_option(Parse& parse, const RompackOption& row, std::optional<std::string> value,
                    const std::vector<std::string>& args, std::size_t& at) {
    const std::string name = std::string("--") + row.name;
    if (Outcome failure = unfinished(parse)) {
        return failure;
    }
    if (name != "--put" && name != "--delete") {
        parse.kind = Edit::Kind::put;
        parse.last_option.clear();
    }
    const auto next_word = [&]() -> std::optional<std::string> {
        if (value) {
            return std::exchange(value, std::nullopt);
        }
        return at + 1 < args.size() ? std::optional<std::string>(args[++at]) : std::nullopt;
    };
    if (name == "--output") {
        if (parse.request.output) {
            return Failure{"--output given twice"};
        }
        parse.request.output = next_word();
        return parse.request.output ? Outcome{} : Failure{"--output needs the new image's path"};
    }
    if (name == "--rename") {
        std::optional<std::string> entry = next_word();
        std::optional<std::string> new_name = next_word();
        if (!entry || !new_name) {
            return Failure{"--rename needs the entry and its new name"};
        }
        parse.request.edits.push_back(
            {Edit::Kind::rename, std::move(*entry), std::move(*new_name)});
        return {};
    }
    if (name == "--put" || name == "--delete") {
        parse.kind = name == "--put" ? Edit::Kind::put : Edit::Kind::remove;
        parse.last_option = name;
        parse.words_since = 0;
        if (value) {
            parse.request.edits.push_back({parse.kind, std::move(*value), ""});
            ++parse.words_since;
        }
        return {};
    }
    return Failure{name + " does not go with --update"};
}

}  // namespace

bool asks_for_update(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        return false;
    }
    std::optional<std::string> value;
    const RompackOption* row = option_of(args[1], value);
    return row != nullptr && std::string_view(row->name) == "update";
}

Expected<UpdateRequest> parse_update_args(const std::vector<std::string>& args) {
    Parse parse;
    std::optional<std::string> image;
    option_of(args[1], image);
    std::size_t at = 2;
    if (!image) {
        if (at >= args.size()) {
            return Failure{"--update needs the image to change"};
        }
        image = args[at++];
    }
    parse.request.image = std::move(*image);
    for (; at < args.size(); ++at) {
        const std::string& word = args[at];
        if (!parse.words_only && word == "--") {
            parse.words_only = true;
            continue;
        }
        if (parse.words_only || !is_option_like(word)) {
            parse.request.edits.push_back({parse.kind, word, ""});
            ++parse.words_since;
            continue;
        }
        std::optional<std::string> value;
        const RompackOption* row = option_of(word, value);
        if (row == nullptr) {
            return Failure{"unknown option " + word};
        }
        if (Outcome failure = take_option(parse, *row, std::move(value), args, at)) {
            return std::move(*failure);
        }
    }
    if (Outcome failure = unfinished(parse)) {
        return std::move(*failure);
    }
    if (parse.request.edits.empty()) {
        return Failure{"--update needs an edit: a file to put, --delete or --rename"};
    }
    if (parse.request.image == "-" && !parse.request.output) {
        return Failure{
            "standard input cannot be changed in place: name the new image with "
            "--output"};
    }
    return std::move(parse.request);
}

}  // namespace rompack
