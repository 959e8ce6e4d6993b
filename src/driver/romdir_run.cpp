#include "driver/romdir_run.h"

#include <algorithm>
#include <array>
#include <new>

#include "common/error.h"
#include "common/joined.h"
#include "driver/help.h"
#include "driver/plan.h"
#include "files/file_system.h"
#include "image/build_image.h"
#include "input/list_file.h"
#include "inspect/diff.h"
#include "inspect/entry_names.h"
#include "inspect/extract.h"
#include "inspect/image_check.h"
#include "inspect/listing.h"
#include "inspect/map_text.h"
#include "platform/process.h"

namespace rompack {

namespace {

// The list to compare with: the image it gives and the files read for it,
// or, when `keep_failure` (with --json and --print), the message that the
// text would print instead, and the exit status it gives (1 for the
// input's fault, 2 for the system's).
struct CompareList {
    std::optional<BuiltImage> image;
    std::vector<std::string> read;  // the list and its program files
    std::shared_ptr<const Failure> failure;
    int status = 0;
};

// The message of the --compare list `list`, as romdir says it when it checks
// no image for it.
std::string list_says(const std::string& list, const std::string& message) {
    return "the list " + list + ": " + message + "; no image was checked";
}

CompareList read_compare_list(const RomdirOptions& options, bool keep_failure, Output& err) {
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
            build_image(contents.modus, std::move(contents.contents), contents.unread_lengths)
                .value_or_throw<InputError>();
    } catch (InputError& error) {
        if (!keep_failure) {
            // rompack's message, said as the list's, before any image is read.
            throw InputError(list_says(*options.compare, error.message()));
        }
        list.failure = std::make_shared<const Failure>(Failure{error.release_message()});
        list.status = 1;
    } catch (SystemError& error) {
        if (!keep_failure) {
            throw;
        }
        err << "romdir: " << error.message() << "\n";
        list.failure =
            std::make_shared<const Failure>(Failure{error.release_message(), error.error()});
        list.status = 2;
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
    safeguard.standard_output_refusal().or_throw();
    return safeguard;
}

// An operand as it was read, and all that its inspection found.
struct Inspected {
    Bytes bytes;  // all of it, or with `keep_first` the first bytes of a larger file
    bool whole = true;
    inspect::Inspection inspection;
};

// Reads the operand at `path` and inspects it as `request` asks, or gives
// the system's reason when it cannot be read (said on `err` too). With
// `keep_first`, a file larger than an image is read to a byte past one, and
// those bytes are kept, to be compared.
Expected<Inspected> inspect_one(const std::string& path, const inspect::InspectRequest& request,
                                Output& err, bool keep_first = false) {
    Expected<file_system::BoundedContent> content =
        file_system::read_at_most(path, inspect::largest_read, keep_first);
    if (!content) {
        err << "romdir: " << path << ": " << content.failure().message << "\n";
        return std::move(content.failure());
    }
    const std::span<const std::uint8_t> bytes = content->whole
                                                    ? std::span<const std::uint8_t>(content->bytes)
                                                    : std::span<const std::uint8_t>();
    inspect::Inspection inspection = inspect::inspect_image(
        {bytes, content->whole, content->size, content->size_exact}, path, request);
    return Inspected{std::move(content->bytes), content->whole, std::move(inspection)};
}

// Reads one operand, inspects it and, with --extract, writes what the
// inspection planned.
inspect::ImageListing list_image(const std::string& path, const RomdirOptions& options,
                                 const inspect::InspectRequest& request,
                                 inspect::Safeguard& safeguard, Output& err) {
    inspect::ImageListing listing{path, {}, {}, {}};
    Expected<Inspected> inspected = inspect_one(path, request, err);
    if (!inspected) {
        listing.failure = inspected.outcome();
        return listing;
    }
    listing.inspection = std::move(inspected->inspection);
    if (options.extract && listing.inspection.plan) {
        listing.extraction = inspect::write_programs(*listing.inspection.plan, inspected->bytes,
                                                     options.force, path, safeguard);
        for (const std::string& failure : listing.extraction->failures) {
            err << "romdir: " << failure << "\n";
        }
    }
    return listing;
}

// The exit status that one image gives: 2 when it could not be read or a
// file not be written, 1 when it has a problem or differs, else 0.
int status_of(const inspect::ImageListing& listing) {
    if (listing.failure || (listing.extraction && !listing.extraction->failures.empty())) {
        return 2;
    }
    return inspect::is_sound(listing) ? 0 : 1;
}

// The one entry that --print names, by its name or by its number (#N), or
// nothing when it names none or more than one, which `said` says.
template <typename Said>
std::optional<std::size_t> entry_to_print(const std::vector<inspect::ProgramEntry>& programs,
                                          const std::string& name, bool ignore_case,
                                          const Said& said) {
    const std::optional<std::uint64_t> number = inspect::entry_number(name);
    std::vector<std::size_t> named;
    for (std::size_t k = 0; k < programs.size(); ++k) {
        if (number ? static_cast<std::uint64_t>(programs[k].index) == *number
                   : inspect::names_equal(programs[k].name, name, ignore_case)) {
            named.push_back(k);
        }
    }
    if (number) {
        for (const std::string& note : inspect::numbers_named(programs, name)) {
            said("warning: " + note);
        }
    }
    if (named.empty()) {
        said(number        ? inspect::no_such_entry(programs, name)
             : ignore_case ? "no entry is named " + inspect::printable(name) + " whatever the case"
                           : "no entry is named " + inspect::printable(name) +
                                 inspect::letter_case_hint(programs, name, false));
        return std::nullopt;
    }
    if (named.size() > 1) {
        // "1, 2 and 3", "#1, #2 or #3".
        const auto entries = [&](std::string_view mark, std::string_view last) {
            std::vector<std::string> numbers;
            for (const std::size_t k : named) {
                numbers.push_back(std::string(mark) + std::to_string(programs[k].index));
            }
            return listed(numbers, last);
        };
        said("entries " + entries("", " and ") +
             (named.size() == 2 ? " are both named " : " are all named ") +
             inspect::printable(name) + (ignore_case ? " whatever the case" : "") +
             "; print one by its number: " + entries("#", " or "));
        return std::nullopt;
    }
    return named.front();
}

// --print: the bytes of the one program of that name, as --extract writes
// them, on `out` and nothing else.
int print_program(const RomdirOptions& options, Output& out, Output& err) {
    // Standard output is for the program's bytes alone: the list's message
    // goes to standard error.
    const CompareList list = read_compare_list(options, true, err);
    if (list.failure) {
        if (list.status == 1) {
            err << "romdir: " << list_says(*options.compare, list.failure->message) << "\n";
        }
        return list.status;
    }
    guard_inputs(options, list);
    inspect::InspectRequest request;
    request.expected = list.image ? &*list.image : nullptr;
    request.list = options.compare.value_or("");
    request.folder = "";  // only to plan each program's bytes
    const std::string& path = options.images.front();
    const Expected<Inspected> inspected = inspect_one(path, request, err);
    if (!inspected) {
        return 2;
    }
    const inspect::Inspection& inspection = inspected->inspection;
    const std::vector<inspect::ProgramEntry>& programs = inspection.report.programs;
    const auto said = [&](const std::string& message) {
        err << "romdir: " << path << ": " << message << "\n";
    };
    if (inspection.report.kind != inspect::FileKind::image) {
        said(inspection.report.problems.front());
        return 1;
    }
    const std::optional<std::size_t> chosen =
        entry_to_print(programs, *options.print, options.ignore_case, said);
    if (!chosen) {
        return 1;
    }
    // What --extract would refuse, --print refuses; what makes the bytes
    // doubtful is said, and they are written only with --force, as --extract
    // replaces nothing without it.
    const inspect::ProgramDoubts doubts = inspect::doubts_about(inspection, *chosen);
    if (doubts.failure) {
        said(doubts.failure->message);
    }
    for (const std::string& problem : doubts.problems) {
        said(problem);
    }
    const bool doubtful = doubts.failure || !doubts.problems.empty();
    if (doubts.failure || (doubtful && !options.force)) {
        return 1;
    }
    // As tools that write bytes do: a terminal would show them, not keep them.
    if (!options.force && process::standard_output_is_terminal()) {
        err << "romdir: standard output is a terminal; a program's bytes are written there only "
               "with --force\n";
        return 2;
    }
    const inspect::ProgramFile& file = inspection.plan->programs[*chosen];
    out.write({reinterpret_cast<const char*>(inspected->bytes.data() + file.offset),
               static_cast<std::size_t>(file.length)});
    return doubtful ? 1 : 0;
}

// --diff: what changed from the first image to the second, or, for files
// that are not both sound images, how their bytes differ.
int diff_two(const RomdirOptions& options, Output& out, Output& err) {
    guard_inputs(options, {});
    std::array<Bytes, 2> read;  // what each side's bytes view
    std::array<inspect::DiffSide, 2> sides;
    for (std::size_t k = 0; k < 2; ++k) {
        inspect::DiffSide& side = sides[k];
        side.path = options.images[k];
        // Both read as far as an image reaches and a byte more, whatever their size.
        Expected<Inspected> inspected = inspect_one(side.path, {}, err, true);
        if (!inspected) {
            side.failure = inspected.outcome();
            continue;
        }
        side.report = std::move(inspected->inspection.report);
        read[k] = std::move(inspected->bytes);
        side.bytes = read[k];
        side.whole = inspected->whole;
    }
    const inspect::DiffVerdict verdict = inspect::diff_files(sides[0], sides[1]);
    out << (options.json ? inspect::json_diff(sides[0], sides[1], verdict)
                         : inspect::text_diff(sides[0], sides[1], verdict, options.all_problems));
    if (sides[0].failure || sides[1].failure) {
        return 2;
    }
    return verdict.same_and_sound() ? 0 : 1;
}

}  // namespace

RomdirRun inspect_images(const RomdirOptions& options, Output& err,
                         const std::function<void(const inspect::ImageListing&)>& each,
                         bool plan_bytes) {
    RomdirRun run;
    const CompareList list = read_compare_list(options, options.json, err);
    run.status = list.status;
    inspect::InspectRequest request;
    request.expected = list.image ? &*list.image : nullptr;
    request.list = options.compare.value_or("");
    request.list_failure = list.failure;
    // Nothing is extracted when the list gave no image to take lengths from.
    if (options.extract && !list.failure) {
        request.folder = options.extract;
    } else if (plan_bytes) {
        request.folder = "";  // only to plan each program's bytes
    }
    request.only = options.only;
    request.ignore_case = options.ignore_case;
    // Every file this run reads is an input: the images, the list and its programs.
    inspect::Safeguard safeguard = guard_inputs(options, list);
    for (const std::string& path : options.images) {
        run.listings.push_back(list_image(path, options, request, safeguard, err));
        run.status = std::max(run.status, status_of(run.listings.back()));
        if (each) {
            each(run.listings.back());
        }
    }
    return run;
}

// --json: the document, one image's object at a time as soon as its image is
// done, each made whole before it is written. What was written of it may be
// on its way already when memory runs out: the document is then ended whole,
// the failure in it as the object of the image it happened at (its path made
// beforehand, and the rest written from the buffer taken already, which
// allocates nothing), and the run ends in that failure.
int list_as_json(const RomdirOptions& options, Output& out, Output& err) {
    std::vector<std::string> paths;
    for (const std::string& path : options.images) {
        paths.push_back(inspect::json_string(path));
    }
    std::size_t done = 0;
    try {
        const RomdirRun run =
            inspect_images(options, err, [&](const inspect::ImageListing& listing) {
                StringOutput item;
                inspect::write_json_item(item, listing, done == 0, options.map);
                out << item.str();
                ++done;
            });
        inspect::write_json_end(out, done > 0);
        return run.status;
    } catch (const std::bad_alloc&) {
        // There is an image: the command line has one.
        if (done < paths.size()) {
            out << (done == 0 ? "[\n  {" : ",\n  {") << "\"path\": " << paths[done]
                << ", \"error\": \"Cannot allocate memory\"}";
        }
        out << "\n]\n";
        static_cast<void>(out.flush());  // a failure to write it is not the one to tell
        throw;
    }
}

int run_romdir(const std::vector<std::string>& args, Output& out, Output& err) {
    const Expected<RomdirOptions> parsed = parse_romdir_args(args);
    if (!parsed) {
        err << "romdir: " << parsed.failure().message << "\n" << romdir_usage();
        return 2;
    }
    const RomdirOptions& options = *parsed;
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
    if (options.plan) {
        return plan_list_file(*options.plan, options.json, out, err);
    }
    if (options.json) {
        return list_as_json(options, out, err);
    }
    const bool colour = options.map && process::colour_output(options.color);
    // Each listing (or map) as soon as its image is done, between what goes to `err`.
    bool printed = false;
    const RomdirRun run = inspect_images(options, err, [&](const inspect::ImageListing& listing) {
        if (!listing.failure) {
            out << (printed ? "\n" : "")
                << (options.map ? inspect::text_map(listing, colour, options.all_problems)
                                : inspect::text_listing(listing, options.all_problems));
            printed = true;
        }
    });
    return run.status;
}

}  // namespace rompack
