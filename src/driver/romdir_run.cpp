#include "driver/romdir_run.h"

#include <new>

#include "common/error.h"
#include "common/json.h"
#include "diff/diff.h"
#include "diff/diff_json.h"
#include "diff/diff_text.h"
#include "driver/help.h"
#include "driver/romdir_options.h"
#include "listing/listing.h"
#include "listing/listing_json.h"
#include "listing/listing_text.h"
#include "listing/map_text.h"
#include "listing/print.h"
#include "plan/plan.h"
#include "plan/plan_json.h"
#include "plan/plan_text.h"
#include "platform/process.h"

namespace rompack {

namespace {

inspect::ListingRequest listing_request(const RomdirOptions& options) {
    return {options.images, options.compare,     options.extract, options.force,
            options.only,   options.ignore_case, options.json};
}

// The listing (or the map) in words, each image's as soon as it is done,
// between what goes to `err`.
int list_as_text(const RomdirOptions& options, Output& out, Output& err) {
    const bool colour = options.map && process::colour_output(options.color);
    bool printed = false;
    const auto show = [&](const inspect::ImageListing& listing) {
        if (listing.failure) {
            return;
        }
        out << (printed ? "\n" : "")
            << (options.map ? inspect::text_map(listing, colour, options.all_problems)
                            : inspect::text_listing(listing, options.all_problems));
        printed = true;
    };
    return inspect::list_images(listing_request(options), err, show).status;
}

// The listing as one document, one image's object at a time as soon as its
// image is done, each made whole before it is written. What was written of
// it may be on its way already when memory runs out: the document is then
// ended whole, the failure in it as the object of the image it happened at
// (made beforehand, and written from the buffer taken already, which
// allocates nothing), and the run ends in that failure.
int list_as_json(const RomdirOptions& options, Output& out, Output& err) {
    std::vector<json::Text> unlisted;
    for (const std::string& path : options.images) {
        unlisted.push_back(inspect::out_of_memory_object(path));
    }
    int status = 0;
    bool out_of_memory = false;
    json::write_document(out, [&](json::Value& document) {
        document.array(inspect::listing_items, [&](json::Array& images) {
            std::size_t done = 0;
            try {
                const auto each = [&](const inspect::ImageListing& listing) {
                    images.add(inspect::listing_object(listing, options.map));
                    ++done;
                };
                status = inspect::list_images(listing_request(options), err, each).status;
            } catch (const std::bad_alloc&) {
                // There is an image: the command line has one.
                if (done < unlisted.size()) {
                    images.add(unlisted[done]);
                }
                out_of_memory = true;
            }
        });
    });
    if (out_of_memory) {
        // The document's end goes out now; a failure to write it is not the one to tell.
        consume_failure(out.flush());
        throw std::bad_alloc();
    }
    return status;
}

int print_one(const RomdirOptions& options, Output& out, Output& err) {
    const inspect::Printed printed =
        inspect::print_program({options.images.front(), *options.print, options.compare,
                                options.force, options.ignore_case},
                               err);
    return inspect::write_printed(printed, options.force, out, err);
}

int diff_pair(const RomdirOptions& options, Output& out, Output& err) {
    const auto& images = options.images;
    const inspect::PairRun run = inspect::diff_pair({images[0], images[1], images[2]}, err);
    if (options.json) {
        inspect::write_pair(out, run);
    } else {
        out << inspect::text_pair(run, options.all_problems);
    }
    return run.status;
}

int diff_two(const RomdirOptions& options, Output& out, Output& err) {
    if (options.images.size() == 3) {
        return diff_pair(options, out, err);
    }
    const inspect::DiffRun run = inspect::diff_two(options.images[0], options.images[1], err);
    const auto& [old_image, new_image] = run.sides;
    if (options.json) {
        inspect::write_diff(out, old_image, new_image, run.verdict);
    } else {
        out << inspect::text_diff(old_image, new_image, run.verdict, options.all_problems);
    }
    return run.status;
}

int plan_list(const RomdirOptions& options, Output& out, Output& err) {
    const std::string& list = *options.plan;
    try {
        const Plan plan = make_plan(list);
        if (options.json) {
            write_plan(out, plan);
        } else {
            out << plan_text(plan);
        }
        return plan.verdict.refusal ? 1 : 0;
    } catch (const SystemError& error) {
        err << "romdir: " << error.message() << "\n";
        if (options.json) {
            write_plan_failure(out, list, error.message());
        }
        return 2;
    }
}

}  // namespace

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
        return print_one(options, out, err);
    }
    if (options.diff) {
        return diff_two(options, out, err);
    }
    if (options.plan) {
        return plan_list(options, out, err);
    }
    return options.json ? list_as_json(options, out, err) : list_as_text(options, out, err);
}

}  // namespace rompack
