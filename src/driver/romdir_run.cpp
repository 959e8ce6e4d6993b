#include "driver/romdir_run.h"

#include <getopt.h>

#include <algorithm>
#include <array>

#include "common/file_system.h"
#include "common/input_error.h"
#include "common/system_error.h"
#include "driver/help.h"
#include "image/build_image.h"
#include "input/list_file.h"
#include "inspect/extract.h"
#include "inspect/image_check.h"
#include "inspect/listing.h"

namespace rompack {

namespace {

// romdir's options, as getopt_long takes them, with the code each gives.
struct Option {
    const char* name;
    int has_value;
    int code;
};
constexpr std::array<Option, 6> known_options{{
    {"json", no_argument, 'j'},
    {"compare", required_argument, 'c'},
    {"extract", required_argument, 'x'},
    {"force", no_argument, 'f'},
    {"help", no_argument, 'h'},
    {"version", no_argument, 'V'},
}};

// The option as the user would write it: "--compare", or "-x" for one we do
// not know.
std::string option_name(int code) {
    for (const Option& entry : known_options) {
        if (entry.code == code) {
            return std::string("--") + entry.name;
        }
    }
    return std::string("-") + static_cast<char>(code);
}

// Takes the option of `code` into `options`, or says why the command line is wrong.
Outcome take_option(int code, const char* value, RomdirOptions& options, std::vector<int>& seen) {
    if (std::find(seen.begin(), seen.end(), code) != seen.end()) {
        return Failure{"option " + option_name(code) + " given twice"};
    }
    seen.push_back(code);
    switch (code) {
        case 'j':
            options.json = true;
            break;
        case 'c':
            options.compare = value;
            break;
        case 'x':
            options.extract = value;
            break;
        case 'f':
            options.force = true;
            break;
        case 'h':
            options.help = true;
            break;
        default:
            options.version = true;
            break;
    }
    return std::nullopt;
}

// The list to compare with: the image it gives and the files read for it,
// or, with --json, the message that the text would print instead.
struct CompareList {
    std::optional<BuiltImage> image;
    std::vector<std::string> read;  // the list and its program files
    Outcome error;
};

CompareList read_compare_list(const RomdirOptions& options, std::ostream& err, int& status) {
    CompareList list;
    if (!options.compare) {
        return list;
    }
    list.read.push_back(*options.compare);
    // The JSON document is written whole, with the list's error in it; the
    // text is the error's one line, as rompack prints it.
    try {
        ListContents contents = get_file_contents(*options.compare);
        list.read.insert(list.read.end(), contents.program_paths.begin(),
                         contents.program_paths.end());
        list.image =
            build_image(contents.modus, std::move(contents.contents), contents.unread_lengths);
    } catch (const InputError& error) {
        if (!options.json) {
            throw;
        }
        list.error = Failure{error.message()};
        status = std::max(status, 1);
    } catch (const SystemError& error) {
        if (!options.json) {
            throw;
        }
        err << "romdir: " << error.message() << "\n";
        list.error = Failure{error.message()};
        status = 2;
    }
    return list;
}

// Reads one operand, inspects it and writes what the inspection planned.
inspect::ImageListing list_image(const std::string& path, const RomdirOptions& options,
                                 const inspect::InspectRequest& request,
                                 inspect::Safeguard& safeguard, std::ostream& err, int& status) {
    inspect::ImageListing listing{path, {}, std::nullopt, std::nullopt, std::nullopt};
    const file_system::BoundedContent content =
        file_system::read_at_most(path, inspect::largest_image);
    if (content.failure) {
        err << "romdir: " << path << ": " << content.failure->message << "\n";
        listing.error = content.failure;
        status = 2;
        return listing;
    }
    const std::span<const std::uint8_t> bytes(content.bytes);
    inspect::Inspection inspection = inspect::inspect_image(
        {bytes, content.whole, content.size, content.size_exact}, path, request);
    listing.report = std::move(inspection.report);
    listing.comparison = std::move(inspection.comparison);
    if (inspection.plan) {
        listing.extraction =
            inspect::write_programs(*inspection.plan, bytes, options.force, path, safeguard);
        for (const std::string& failure : listing.extraction->failures) {
            err << "romdir: " << failure << "\n";
            status = 2;
        }
    }
    if (!inspect::is_sound(listing)) {
        status = std::max(status, 1);
    }
    return listing;
}

}  // namespace

ParsedRomdirArgs parse_romdir_args(const std::vector<std::string>& args) {
    ParsedRomdirArgs parsed;
    std::vector<option> table;
    for (const Option& entry : known_options) {
        table.push_back({entry.name, entry.has_value, nullptr, entry.code});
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
    std::vector<int> seen;
    for (int code; (code = getopt_long(argc, argv.data(), ":hV", table.data(), nullptr)) != -1;) {
        if (code == '?') {
            parsed.error =
                Failure{"unknown option " +
                        (optopt != 0 ? std::string("-") + static_cast<char>(optopt)
                                     : std::string(argv[static_cast<std::size_t>(optind - 1)]))};
            return parsed;
        }
        if (code == ':') {
            parsed.error = Failure{"option " + option_name(optopt) + " needs a value"};
            return parsed;
        }
        if ((parsed.error = take_option(code, optarg, parsed.options, seen))) {
            return parsed;
        }
    }
    RomdirOptions& options = parsed.options;
    options.images.assign(argv.begin() + optind, argv.begin() + argc);
    if (options.help || options.version) {
        return parsed;
    }
    if (options.force && !options.extract) {
        parsed.error = Failure{"--force goes with --extract"};
    } else if (options.images.empty()) {
        parsed.error = Failure{"no image given"};
    }
    return parsed;
}

RomdirRun inspect_images(const RomdirOptions& options, std::ostream& err,
                         const std::function<void(const inspect::ImageListing&)>& each) {
    RomdirRun run;
    const CompareList list = read_compare_list(options, err, run.status);
    inspect::InspectRequest request;
    request.expected = list.image ? &*list.image : nullptr;
    request.list = options.compare.value_or("");
    request.list_error = list.error;
    // Nothing is extracted when the list gave no image to take lengths from.
    if (options.extract && !list.error) {
        request.folder = options.extract;
    }
    // Every file this run reads is an input: the images, the list and its programs.
    std::vector<std::string> inputs;
    if (request.folder) {
        inputs = options.images;
        inputs.insert(inputs.end(), list.read.begin(), list.read.end());
    }
    inspect::Safeguard safeguard(inputs);
    for (const std::string& path : options.images) {
        run.listings.push_back(list_image(path, options, request, safeguard, err, run.status));
        if (each) {
            each(run.listings.back());
        }
    }
    return run;
}

int run_romdir(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParsedRomdirArgs parsed = parse_romdir_args(args);
    if (parsed.error) {
        err << "romdir: " << parsed.error->message << "\n" << romdir_usage();
        return 2;
    }
    const RomdirOptions& options = parsed.options;
    if (options.help) {
        out << romdir_usage() << "\n" << romdir_help();
        return 0;
    }
    if (options.version) {
        out << "romdir " << ROMPACK_VERSION << "\n";
        return 0;
    }
    // Each listing as soon as its image is done, between what goes to `err`.
    bool printed = false;
    const RomdirRun run = inspect_images(options, err, [&](const inspect::ImageListing& listing) {
        if (!options.json && !listing.error) {
            out << (printed ? "\n" : "") << inspect::text_listing(listing);
            printed = true;
        }
    });
    if (options.json) {
        out << inspect::json_listing(run.listings);
    }
    return run.status;
}

}  // namespace rompack
