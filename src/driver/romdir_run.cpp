#include "driver/romdir_run.h"

#include <getopt.h>

#include <algorithm>
#include <span>

#include "common/file_system.h"
#include "common/input_error.h"
#include "common/system_error.h"
#include "driver/help.h"
#include "image/build_image.h"
#include "input/list_file.h"
#include "inspect/compare.h"
#include "inspect/extract.h"
#include "inspect/image_check.h"
#include "inspect/listing.h"
#include "inspect/rebuild.h"

namespace rompack {

ParsedRomdirArgs parse_romdir_args(const std::vector<std::string>& args) {
    ParsedRomdirArgs parsed;
    RomdirOptions& options = parsed.options;
    struct Option {
        const char* name;
        int has_value;
        int code;
    };
    static constexpr Option known[] = {
        {"json", no_argument, 'j'},          {"compare", required_argument, 'c'},
        {"extract", required_argument, 'x'}, {"force", no_argument, 'f'},
        {"help", no_argument, 'h'},          {"version", no_argument, 'V'},
    };
    std::vector<option> table;
    for (const Option& entry : known) {
        table.push_back({entry.name, entry.has_value, nullptr, entry.code});
    }
    table.push_back({nullptr, 0, nullptr, 0});
    const auto name_of = [&](int code) {
        for (const Option& entry : known) {
            if (entry.code == code) {
                return std::string("--") + entry.name;
            }
        }
        return std::string("-") + static_cast<char>(code);
    };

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
    for (;;) {
        const int code = getopt_long(argc, argv.data(), ":hV", table.data(), nullptr);
        if (code == -1) {
            break;
        }
        if (code == '?') {
            parsed.error = "unknown option " +
                           (optopt != 0 ? std::string("-") + static_cast<char>(optopt)
                                        : std::string(argv[static_cast<std::size_t>(optind - 1)]));
            return parsed;
        }
        if (code == ':') {
            parsed.error = "option " + name_of(optopt) + " needs a value";
            return parsed;
        }
        if (std::find(seen.begin(), seen.end(), code) != seen.end()) {
            parsed.error = "option " + name_of(code) + " given twice";
            return parsed;
        }
        seen.push_back(code);
        switch (code) {
            case 'j':
                options.json = true;
                break;
            case 'c':
                options.compare = optarg;
                break;
            case 'x':
                options.extract = optarg;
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
    }
    options.images.assign(argv.begin() + optind, argv.begin() + argc);
    if (options.help || options.version) {
        return parsed;
    }
    if (options.force && !options.extract) {
        parsed.error = "--force goes with --extract";
    } else if (options.images.empty()) {
        parsed.error = "no image given";
    }
    return parsed;
}

int run_romdir(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParsedRomdirArgs parsed = parse_romdir_args(args);
    if (!parsed.error.empty()) {
        err << "romdir: " << parsed.error << "\n" << romdir_usage();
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

    int status = 0;
    std::optional<BuiltImage> expected;
    std::string list_error;
    std::vector<std::string> inputs = options.images;
    if (options.compare) {
        // Every file this run reads is an input: the list and its programs too.
        inputs.push_back(*options.compare);
        try {
            ListContents list = get_file_contents(*options.compare);
            inputs.insert(inputs.end(), list.program_paths.begin(), list.program_paths.end());
            expected = build_image(list.modus, std::move(list.contents), list.unread_lengths);
        } catch (const InputError& error) {
            // The JSON document is written whole, with the list's error in it;
            // the text is the error's one line, as rompack prints it.
            if (!options.json) {
                throw;
            }
            list_error = error.message();
            status = 1;
        } catch (const SystemError& error) {
            if (!options.json) {
                throw;
            }
            err << "romdir: " << error.message() << "\n";
            list_error = error.message();
            status = 2;
        }
    }
    // Nothing is extracted when the list gave no image to take lengths from.
    const bool extract = options.extract && list_error.empty();
    inspect::Safeguard safeguard(extract ? inputs : std::vector<std::string>{});

    bool printed = false;
    std::vector<inspect::ImageListing> listings;
    for (const std::string& path : options.images) {
        inspect::ImageListing listing{path, {}, std::nullopt, std::nullopt, ""};
        const file_system::BoundedContent content =
            file_system::read_at_most(path, inspect::largest_image);
        if (!content.failure.empty()) {
            err << "romdir: " << path << ": " << content.failure << "\n";
            listing.error = content.failure;
            status = 2;
            listings.push_back(std::move(listing));
            continue;
        }
        const std::span<const std::uint8_t> image(content.bytes);
        listing.report = content.whole
                             ? inspect::read_image(image)
                             : inspect::report_too_large(content.size, content.size_exact);
        if (!list_error.empty()) {
            listing.comparison =
                inspect::Comparison{*options.compare, false, "", 0, "", list_error};
        } else if (expected) {
            listing.comparison =
                inspect::compare_images(*expected, image, listing.report, *options.compare);
            if (listing.comparison->identical) {
                // The list gives the true lengths, which the image rounds.
                listing.report.blocks_free = expected->free_blocks;
            }
        }
        if (extract) {
            // An image that the list gives has the list's true lengths.
            std::vector<std::uint64_t> list_lengths;
            if (listing.comparison && listing.comparison->identical) {
                for (const FileContent& file : expected->placed) {
                    list_lengths.push_back(file.content.size());
                }
            }
            const inspect::Rebuild rebuild = inspect::plan_rebuild(
                listing.report, image, path, list_lengths.empty() ? nullptr : &list_lengths);
            listing.extraction = inspect::extract_programs(
                listing.report, image, rebuild, *options.extract, options.force, path, safeguard);
            for (const std::string& failure : listing.extraction->failures) {
                err << "romdir: " << failure << "\n";
                status = 2;
            }
        }
        const bool sound = listing.report.problems.empty() &&
                           (!listing.extraction || listing.extraction->problems.empty()) &&
                           (!listing.comparison || listing.comparison->identical);
        if (!sound) {
            status = std::max(status, 1);
        }
        if (!options.json) {
            out << (printed ? "\n" : "") << inspect::text_listing(listing);
            printed = true;
        }
        listings.push_back(std::move(listing));
    }
    if (options.json) {
        out << inspect::json_listing(listings);
    }
    return status;
}

}  // namespace rompack
