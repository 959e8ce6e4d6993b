/*
 * Runs the listing over its operands. list_images reads the list once, sets up one inspection
 * request and one safeguard from it, and then takes each image through list_image: read and
 * inspect, diagnose against the list's image, extract. A file that cannot be read or written is
 * told on err and kept in its listing, and the run goes on to the next image. The exit status is
 * the worst that the list or any image gave.
 */
#include "listing/listing.h"

#include <algorithm>

#include "inspect/operand.h"
#include "listing/compare_list.h"

namespace rompack::inspect {

namespace {

// How the operand differs from the list's image, where it does, as a chip
// read back differs from what was burnt into it.
std::optional<Diagnosis> diagnosis_of(const ImageListing& listing, const InspectRequest& inspect,
                                      const Inspected& inspected) {
    const std::optional<Comparison>& comparison = listing.inspection.comparison;
    // A diagnosis needs a finished comparison that found a difference, the list's image, and the
    // operand's bytes in full, as diagnose goes through them.
    if (!comparison || comparison->identical || comparison->failure || !inspected.whole ||
        inspect.expected == nullptr) {
        return std::nullopt;
    }
    // The list's image is read as a file would be, so that two reports of the same kind are
    // compared.
    const Bytes image = inspect.expected->bytes();
    const ImageReport expected = read_image(image);
    if (!may_be_a_burn_of(expected, listing.inspection.report)) {
        return std::nullopt;  // another image, whose programs the listing shows
    }
    Diagnosis diagnosis =
        diagnose(expected, image, inspected.bytes, listing.inspection.report.read_back);
    // A diagnosis with nothing to say is dropped, so one that is present has something to show.
    return diagnosis.says_anything() ? std::optional(std::move(diagnosis)) : std::nullopt;
}

// Reads one operand, inspects it and, with a folder, writes what the
// inspection planned.
ImageListing list_image(const std::string& path, const ListingRequest& request,
                        const InspectRequest& inspect, Safeguard& safeguard, Output& err) {
    ImageListing listing{path, {}, {}, {}, {}};
    Expected<Inspected> inspected = inspect_file(path, inspect);
    if (!inspected) {
        err << "romdir: " << path << ": " << inspected.failure().message << "\n";
        listing.failure = inspected.outcome();
        return listing;
    }
    // Must come before the diagnosis, which takes the comparison and the report from the listing.
    // Only the inspection is moved out; the bytes stay in inspected for the steps below.
    listing.inspection = std::move(inspected->inspection);
    listing.diagnosis = diagnosis_of(listing, inspect, *inspected);
    if (request.extract && listing.inspection.plan) {
        // Only the image's part of the bytes is passed on, since a read-back may hold more around
        // it.
        listing.extraction = write_programs(*listing.inspection.plan,
                                            image_part(listing.inspection.report, inspected->bytes),
                                            request.force, path, safeguard);
        for (const std::string& failure : listing.extraction->failures) {
            err << "romdir: " << failure << "\n";
        }
    }
    return listing;
}

}  // namespace

bool is_sound(const ImageListing& listing) {
    return !listing.failure && listing.inspection.report.problems.empty() &&
           listing.inspection.unmatched.empty() &&
           (!listing.extraction || listing.extraction->problems.empty()) &&
           (!listing.inspection.comparison || listing.inspection.comparison->identical);
}

// A comparison that differs adds nothing here, so an empty result does not mean that is_sound
// holds.
std::vector<std::string> all_problems(const ImageListing& listing) {
    std::vector<std::string> problems = listing.inspection.report.problems;
    problems.insert(problems.end(), listing.inspection.unmatched.begin(),
                    listing.inspection.unmatched.end());
    if (listing.extraction) {
        problems.insert(problems.end(), listing.extraction->problems.begin(),
                        listing.extraction->problems.end());
    }
    return problems;
}

int status_of(const ImageListing& listing) {
    // Tested before soundness, so a file that could not be written gives 2 even where the image
    // has problems as well.
    if (listing.failure || (listing.extraction && !listing.extraction->failures.empty())) {
        return 2;
    }
    return is_sound(listing) ? 0 : 1;
}

Listings list_images(const ListingRequest& request, Output& err,
                     const std::function<void(const ImageListing&)>& each) {
    Listings listings;
    const CompareList list = read_compare_list(request.compare, request.keep_list_failure, err);
    listings.status = list.status;
    InspectRequest inspect;
    // Points into list, which therefore has to live as long as inspect is used; null when no list
    // was given or it failed.
    inspect.expected = list.image ? &*list.image : nullptr;
    inspect.list = request.compare.value_or("");
    inspect.list_failure = list.failure;
    // Nothing is extracted when the list gave no image to take lengths from.
    if (request.extract && !list.failure) {
        inspect.folder = request.extract;
    }
    inspect.only = request.only;
    inspect.ignore_case = request.ignore_case;
    // Every file this run reads is an input: the images, the list and its programs.
    Safeguard safeguard = guard_inputs(request.images, list);
    // The safeguard is built by now, so standard output that is one of the inputs has raised its
    // error before any image is read.
    for (const std::string& path : request.images) {
        listings.images.push_back(list_image(path, request, inspect, safeguard, err));
        // The status only rises: images giving 0, 2 and 1 end in 2, and a failed list's status
        // stays even if every image is sound.
        listings.status = std::max(listings.status, status_of(listings.images.back()));
        if (each) {
            // The reference is good for the call only, as adding the next listing may move the
            // vector's elements.
            each(listings.images.back());
        }
    }
    return listings;
}

}  // namespace rompack::inspect
