#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "listing/listing.h"

// The listing as one JSON document, as romdir --json prints it: an array of
// one object an operand, each written as soon as its image is done.
namespace rompack::inspect {

// One operand's object: path, the report's fields (write_report_fields),
// programs (those shown: index, name, start_sector, offset, num_cluster,
// num_remainder, length, flags), problems (all_problems), warnings;
// comparison when there was one (list, identical, then sizes, or offset and
// where, or the list's error); with --extract, extracted (entry, path,
// length), list (its path or null) and failures; with `with_map`, the map
// (map_json.h). An operand that could not be read is an object of its path
// and its error.
json::Text listing_object(const ImageListing& listing, bool with_map);

// The object of an operand at which memory ran out: its path, and the error
// "Cannot allocate memory". Made beforehand, so that a document can be ended
// whole then.
json::Text out_of_memory_object(std::string_view path);

// Where the operands' objects stand in the document's array.
inline constexpr json::Items listing_items = json::on_lines(2, 0);

// The whole document of `listings`, as romdir --json prints it.
std::string json_listing(const std::vector<ImageListing>& listings, bool with_map = false);

}  // namespace rompack::inspect
