#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/output.h"
#include "diagnosis/diagnosis.h"
#include "inspect/extract.h"
#include "inspect/inspection.h"

// romdir's listing, and its map: each image read and checked, compared with
// the image of a list, its programs chosen and extracted, one image after
// another. Here are the mode's request and its result; the words and the JSON
// that show them are beside it (listing_text.h, listing_json.h, map_text.h,
// map_json.h).
namespace rompack::inspect {

// One operand as romdir shows it: its path, all that its inspection found,
// and what was written of it, or why it could not be read.
struct ImageListing {
    std::string path;
    Inspection inspection;                 // nothing when it could not be read
    std::optional<Extraction> extraction;  // what was written, with --extract
    Outcome failure;                       // the system's reason when it could not be read
    std::optional<Diagnosis> diagnosis;    // how it differs from the list's image, as a burn
};

// True when nothing is wrong with the listing: no problem, identical when it
// was compared, every file written when it was extracted.
bool is_sound(const ImageListing& listing);

// Every problem of the listing: the image's, then a problem for each pattern
// that chose nothing, then what was not extracted and why.
std::vector<std::string> all_problems(const ImageListing& listing);

// The exit status that one image gives: 2 when it could not be read or a
// file not be written, 1 when it has a problem or differs, else 0.
int status_of(const ImageListing& listing);

// What the listing asks of its images.
struct ListingRequest {
    std::vector<std::string> images;     // the operands, "-" for standard input
    std::optional<std::string> compare;  // the list file whose image each is compared with
    std::optional<std::string> extract;  // the folder the programs are written into
    bool force = false;                  // files already there are replaced
    std::vector<std::string> only;       // patterns of the programs chosen; none for all
    bool ignore_case = false;            // the patterns match whatever the letter case
    bool keep_list_failure = false;      // a list that fails is said in each listing
};

// What the listing found in its images, in their order, and its exit status.
struct Listings {
    std::vector<ImageListing> images;
    int status = 0;
};

// Reads the list of --compare, then each image in turn: reads it, inspects
// it, and with a folder writes its chosen programs and the list that
// rebuilds it through the file layer; calls `each` with each listing as soon
// as it is done. The status is 0 when every image is sound (and identical,
// and wholly extracted), 1 when any has a problem or differs, 2 when an image
// could not be read or a file not be written ("romdir: <what>: <reason>" on
// `err`, and the next one is tried). Never writes over a file that the run
// reads: the images, the list and its program files, nor standard output
// when it is one of those. Raises InputError when the list is wrong,
// SystemError when it cannot be read (with `keep_list_failure` neither: each
// listing then holds the list's failure, and the status is 1 or 2), and
// SystemError when standard output is one of the files read.
Listings list_images(const ListingRequest& request, Output& err,
                     const std::function<void(const ImageListing&)>& each = {});

}  // namespace rompack::inspect
