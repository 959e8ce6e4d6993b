#include "driver/romdir_run.h"

#include <span>

#include "common/file_system.h"
#include "image/build_image.h"
#include "input/list_file.h"
#include "inspect/compare.h"
#include "inspect/extract.h"
#include "inspect/image_check.h"
#include "inspect/listing.h"

namespace rompack {

namespace {

constexpr const char* usage =
    "Usage: romdir [--json] [--compare LIST] [--extract DIR [--force]] IMAGE...\n";

constexpr const char* help =
    "Lists and checks ROM images of mode M048 (262144 bytes) and M049 (524288 bytes).\n"
    "\n"
    "  --json            print the listing as one JSON document\n"
    "  --compare LIST    compare each image with the image that LIST gives\n"
    "  --extract DIR     write each program into DIR as STEM.EXT\n"
    "  --force           with --extract, replace files that are already there\n"
    "  --help            print this help\n"
    "  --version         print the version\n"
    "\n"
    "Exit status: 0 when every image is sound, 1 when any has a problem or differs,\n"
    "2 when an image cannot be read or the command line is wrong.\n";

}  // namespace

ParsedRomdirArgs parse_romdir_args(const std::vector<std::string>& args) {
    ParsedRomdirArgs parsed;
    RomdirOptions& options = parsed.options;
    bool operands_only = false;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& word = args[k];
        if (operands_only || word.empty() || word[0] != '-' || word == "-") {
            options.images.push_back(word);
        } else if (word == "--") {
            operands_only = true;
        } else if (word == "--json") {
            options.json = true;
        } else if (word == "--force") {
            options.force = true;
        } else if (word == "--help") {
            options.help = true;
        } else if (word == "--version") {
            options.version = true;
        } else if (word == "--compare" || word == "--extract") {
            if (k + 1 == args.size()) {
                parsed.error = "option " + word + " needs a value";
                return parsed;
            }
            (word == "--compare" ? options.compare : options.extract) = args[++k];
        } else {
            parsed.error = "unknown option " + word;
            return parsed;
        }
    }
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
        err << "romdir: " << parsed.error << "\n" << usage;
        return 2;
    }
    const RomdirOptions& options = parsed.options;
    if (options.help) {
        out << usage << "\n" << help;
        return 0;
    }
    if (options.version) {
        out << "romdir " << ROMPACK_VERSION << "\n";
        return 0;
    }

    std::optional<BuiltImage> expected;
    if (options.compare) {
        ListContents list = get_file_contents(*options.compare);
        expected = build_image(list.modus, std::move(list.contents));
    }

    int status = 0;
    std::vector<inspect::ImageListing> listings;
    for (const std::string& path : options.images) {
        const Bytes bytes = file_system::read_file(path, path);
        const std::span<const std::uint8_t> image(bytes);
        inspect::ImageListing listing{path, inspect::read_image(image), std::nullopt, {}};
        if (expected) {
            listing.comparison = inspect::compare_images(*expected, image, *options.compare);
        }
        if (options.extract) {
            listing.extraction =
                inspect::extract_programs(listing.report, image, *options.extract, options.force);
        }
        if (!listing.report.problems.empty() || !listing.extraction.empty() ||
            (listing.comparison && !listing.comparison->identical)) {
            status = 1;
        }
        if (!options.json) {
            out << (listings.empty() ? "" : "\n") << inspect::text_listing(listing);
        }
        listings.push_back(std::move(listing));
    }
    if (options.json) {
        out << inspect::json_listing(listings);
    }
    return status;
}

}  // namespace rompack
