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
#include "inspect/diff.h"
#include "inspect/entry_names.h"
#include "inspect/extract.h"
#include "inspect/image_check.h"
#include "inspect/listing.h"
#include "platform/process.h"

namespace rompack {

namespace {

// romdir's options, as getopt_long takes them, with the code each gives.
struct Option {
    const char* name;
    int has_value;
    int code;
};
constexpr std::array<Option, 9> known_options{{
    {"json", no_argument, 'j'},
    {"compare", required_argument, 'c'},
    {"extract", required_argument, 'x'},
    {"only", required_argument, 'o'},
    {"print", required_argument, 'p'},
    {"diff", no_argument, 'd'},
    {"force", no_argument, 'f'},
    {"help", no_argument, 'h'},
    {"version", no_argument, 'V'},
}};

// The short forms, as getopt takes them: a colon after one that takes a value.
constexpr const char* short_options = ":jc:x:o:p:dfhV";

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

// True for an option that takes no value, such as --json.
bool takes_no_value(int code) {
    return std::any_of(known_options.begin(), known_options.end(), [&](const Option& entry) {
        return entry.code == code && entry.has_value == no_argument;
    });
}

// Takes the option of `code` into `options`, or says why the command line is wrong.
Outcome take_option(int code, const char* value, RomdirOptions& options, std::vector<int>& seen) {
    // --only may come again, for each pattern; no other option may.
    if (code != 'o' && std::find(seen.begin(), seen.end(), code) != seen.end()) {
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
        case 'o':
            options.only.emplace_back(value);
            break;
        case 'p':
            options.print = value;
            break;
        case 'd':
            options.diff = true;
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

// Why the options do not go together, or with that many images.
Outcome check_options(const RomdirOptions& options) {
    if (options.diff) {
        if (options.compare || options.extract || options.print || !options.only.empty() ||
            options.force) {
            return Failure{"--diff goes with no other option but --json"};
        }
        if (options.images.size() != 2) {
            return Failure{"--diff takes two images, the old one and the new one"};
        }
        return std::nullopt;
    }
    if (options.print) {
        if (options.json || options.extract || !options.only.empty()) {
            return Failure{"--print goes with no other option but --compare and --force"};
        }
        if (options.images.size() != 1) {
            return Failure{"--print takes one image"};
        }
        return std::nullopt;
    }
    if (options.force && !options.extract) {
        return Failure{"--force goes with --extract or --print"};
    }
    if (options.images.empty()) {
        return Failure{"no image given"};
    }
    return std::nullopt;
}

// Why the images cannot all be read: standard input can be read once.
Outcome check_images(const RomdirOptions& options) {
    if (std::count(options.images.begin(), options.images.end(), "-") > 1) {
        return Failure{"- (standard input) given twice: it can be read once"};
    }
    return std::nullopt;
}

// The list to compare with: the image it gives and the files read for it,
// or, when `keep_error` (with --json and --print), the message that the
// text would print instead.
struct CompareList {
    std::optional<BuiltImage> image;
    std::vector<std::string> read;  // the list and its program files
    std::shared_ptr<const Failure> error;
};

CompareList read_compare_list(const RomdirOptions& options, bool keep_error, std::ostream& err,
                              int& status) {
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
    } catch (InputError& error) {
        if (!keep_error) {
            throw;
        }
        list.error = std::make_shared<const Failure>(Failure{error.release_message()});
        status = std::max(status, 1);
    } catch (SystemError& error) {
        if (!keep_error) {
            throw;
        }
        err << "romdir: " << error.message() << "\n";
        list.error = std::make_shared<const Failure>(Failure{error.release_message()});
        status = 2;
    }
    return list;
}

// The files this run reads: its images, and the list and its programs.
// Raises SystemError when standard output is one of them, before anything
// is written there.
inspect::Safeguard guard_inputs(const RomdirOptions& options, const CompareList& list) {
    std::vector<std::string> inputs = options.images;
    inputs.insert(inputs.end(), list.read.begin(), list.read.end());
    inspect::Safeguard safeguard(inputs);
    if (Outcome refusal = safeguard.standard_output_refusal()) {
        throw SystemError(std::move(refusal->message));
    }
    return safeguard;
}

// Reads the image at `path` into `content` and inspects it as `request`
// asks; nothing when it cannot be read (the reason said on `err`). With
// `keep_first`, a file larger than an image is read to a byte past one, and
// those bytes are kept in `content`, to be compared.
std::optional<inspect::Inspection> inspect_one(const std::string& path,
                                               const inspect::InspectRequest& request,
                                               file_system::BoundedContent& content,
                                               std::ostream& err, bool keep_first = false) {
    content = file_system::read_at_most(path, inspect::largest_image, keep_first);
    if (content.failure) {
        err << "romdir: " << path << ": " << content.failure->message << "\n";
        return std::nullopt;
    }
    const std::span<const std::uint8_t> bytes = content.whole
                                                    ? std::span<const std::uint8_t>(content.bytes)
                                                    : std::span<const std::uint8_t>();
    return inspect::inspect_image({bytes, content.whole, content.size, content.size_exact}, path,
                                  request);
}

// Reads one operand, inspects it and writes what the inspection planned.
inspect::ImageListing list_image(const std::string& path, const RomdirOptions& options,
                                 const inspect::InspectRequest& request,
                                 inspect::Safeguard& safeguard, std::ostream& err, int& status) {
    inspect::ImageListing listing{path, {}, std::nullopt, std::nullopt, std::nullopt, {}, {}};
    file_system::BoundedContent content;
    std::optional<inspect::Inspection> inspected = inspect_one(path, request, content, err);
    if (!inspected) {
        listing.error = content.failure;
        status = 2;
        return listing;
    }
    const std::span<const std::uint8_t> bytes(content.bytes);
    inspect::Inspection& inspection = *inspected;
    listing.report = std::move(inspection.report);
    listing.comparison = std::move(inspection.comparison);
    listing.chosen = std::move(inspection.chosen);
    listing.warnings = std::move(inspection.warnings);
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

// --print: the bytes of the one program of that name, as --extract writes
// them, on `out` and nothing else.
int print_program(const RomdirOptions& options, std::ostream& out, std::ostream& err) {
    // Standard output is for the program's bytes alone: the list's message
    // goes to standard error.
    int status = 0;
    const CompareList list = read_compare_list(options, true, err, status);
    if (list.error) {
        if (status == 1) {
            err << "romdir: " << list.error->message << "\n";
        }
        return status;
    }
    guard_inputs(options, list);
    inspect::InspectRequest request;
    request.expected = list.image ? &*list.image : nullptr;
    request.list = options.compare.value_or("");
    request.folder = "";  // only to plan each program's bytes
    const std::string& path = options.images.front();
    file_system::BoundedContent content;
    const std::optional<inspect::Inspection> inspection = inspect_one(path, request, content, err);
    if (!inspection) {
        return 2;
    }
    const std::string& name = *options.print;
    std::vector<std::size_t> named;
    for (std::size_t k = 0; k < inspection->report.programs.size(); ++k) {
        if (inspection->report.programs[k].name == name) {
            named.push_back(k);
        }
    }
    const auto entry = [&](std::size_t k) { return inspection->report.programs[k].index; };
    if (named.size() != 1) {
        err << "romdir: " << path << ": "
            << (named.empty()
                    ? "no entry is named " + inspect::printable(name) +
                          inspect::letter_case_hint(inspection->report.programs, name, false)
                    : "entries " + std::to_string(entry(named[0])) + " and " +
                          std::to_string(entry(named[1])) + " are both named " +
                          inspect::printable(name))
            << "\n";
        return 1;
    }
    // What --extract would refuse, --print refuses; what makes the bytes
    // doubtful is said, and they are written only with --force, as --extract
    // replaces nothing without it.
    const inspect::ProgramDoubts doubts = inspect::doubts_about(*inspection, named[0]);
    if (doubts.refusal) {
        err << "romdir: " << path << ": " << doubts.refusal->message << "\n";
    }
    for (const std::string& problem : doubts.problems) {
        err << "romdir: " << path << ": " << problem << "\n";
    }
    const bool doubtful = doubts.refusal || !doubts.problems.empty();
    if (doubts.refusal || (doubtful && !options.force)) {
        return 1;
    }
    // As tools that write bytes do: a terminal would show them, not keep them.
    if (!options.force && process::standard_output_is_terminal()) {
        err << "romdir: standard output is a terminal; a program's bytes are written there only "
               "with --force\n";
        return 2;
    }
    const inspect::ProgramFile& file = inspection->plan->programs[named[0]];
    out.write(reinterpret_cast<const char*>(content.bytes.data() + file.offset),
              static_cast<std::streamsize>(file.length));
    return doubtful ? 1 : 0;
}

// --diff: what changed from the first image to the second, or, for files
// that are not both sound images, how their bytes differ.
int diff_two(const RomdirOptions& options, std::ostream& out, std::ostream& err) {
    guard_inputs(options, {});
    std::array<file_system::BoundedContent, 2> contents;
    std::array<inspect::DiffSide, 2> sides;
    for (std::size_t k = 0; k < 2; ++k) {
        inspect::DiffSide& side = sides[k];
        side.path = options.images[k];
        // Both read as far as an image reaches and a byte more, whatever their size.
        const std::optional<inspect::Inspection> inspection =
            inspect_one(side.path, {}, contents[k], err, true);
        if (!inspection) {
            side.error = contents[k].failure;
            continue;
        }
        side.report = inspection->report;
        side.bytes = contents[k].bytes;
        side.whole = contents[k].whole;
    }
    const inspect::DiffVerdict verdict = inspect::diff_files(sides[0], sides[1]);
    out << (options.json ? inspect::json_diff(sides[0], sides[1], verdict)
                         : inspect::text_diff(sides[0], sides[1], verdict));
    if (sides[0].error || sides[1].error) {
        return 2;
    }
    return verdict.same_and_sound() ? 0 : 1;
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
    for (int code;
         (code = getopt_long(argc, argv.data(), short_options, table.data(), nullptr)) != -1;) {
        // "--json=1": getopt_long says "unknown" (glibc) or "needs a value"
        // (MinGW) for a value given to an option that takes none.
        const std::string_view word =
            optind > 0 && optind <= argc ? argv[static_cast<std::size_t>(optind - 1)] : "";
        if ((code == '?' || code == ':') && optopt != 0 && word.starts_with("--") &&
            word.find('=') != std::string_view::npos && takes_no_value(optopt)) {
            parsed.error = Failure{"option " + option_name(optopt) + " takes no value"};
            return parsed;
        }
        if (code == '?') {
            parsed.error = Failure{
                "unknown option " +
                (optopt != 0 ? std::string("-") + static_cast<char>(optopt) : std::string(word))};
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
    if (!options.help && !options.version) {
        parsed.error = check_options(options);
        if (!parsed.error) {
            parsed.error = check_images(options);
        }
    }
    return parsed;
}

RomdirRun inspect_images(const RomdirOptions& options, std::ostream& err,
                         const std::function<void(const inspect::ImageListing&)>& each) {
    RomdirRun run;
    const CompareList list = read_compare_list(options, options.json, err, run.status);
    inspect::InspectRequest request;
    request.expected = list.image ? &*list.image : nullptr;
    request.list = options.compare.value_or("");
    request.list_error = list.error;
    // Nothing is extracted when the list gave no image to take lengths from.
    if (options.extract && !list.error) {
        request.folder = options.extract;
    }
    request.only = options.only;
    // Every file this run reads is an input: the images, the list and its programs.
    inspect::Safeguard safeguard = guard_inputs(options, list);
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
    if (options.print) {
        return print_program(options, out, err);
    }
    if (options.diff) {
        return diff_two(options, out, err);
    }
    // Each listing as soon as its image is done, between what goes to `err`;
    // the JSON document likewise, one image's object at a time.
    bool printed = false;
    const RomdirRun run = inspect_images(options, err, [&](const inspect::ImageListing& listing) {
        if (options.json) {
            inspect::write_json_item(out, listing, !printed);
            printed = true;
        } else if (!listing.error) {
            out << (printed ? "\n" : "") << inspect::text_listing(listing);
            printed = true;
        }
    });
    if (options.json) {
        inspect::write_json_end(out, printed);
    }
    return run.status;
}

}  // namespace rompack
