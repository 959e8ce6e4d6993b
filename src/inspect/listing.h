#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/output.h"
#include "inspect/inspection.h"
#include "inspect/printable.h"

namespace rompack::inspect {

// The first line of an image's listing, after "IMAGE: ": the mode, the size,
// the CRC-32, the entries used and the free blocks, as far as they are known.
std::string header_line(const ImageReport& report);

// The header line, the table of the programs shown with aligned columns,
// then the problems as "IMAGE: problem" lines, the warnings as "IMAGE:
// warning: ..." lines, a line for each file extracted ("IMAGE: wrote PATH, N
// bytes"), the extraction's problems and the comparison's line. "" for an
// operand that could not be read.
std::string text_listing(const ImageListing& listing);

// Every line in which romdir says what is wrong with the image, as it prints
// them: first what the system failed at, on standard error ("romdir:
// <path>: <reason>" for an operand that could not be read, "romdir: cannot
// ..." for a file not written), then the problems, the files not written
// and how the image differs from its list, each "<path>: ...". None for a
// sound image.
std::vector<std::string> problem_lines(const ImageListing& listing);

// All operands as one JSON document, written one operand at a time as each
// is done: write_json_item for each (`first` for the first, which opens the
// array), then write_json_end. The document is an array of objects with the
// fields path, size (null when only more than an image is known), mode,
// crc32 (null when not read), entries_used, entries_total, blocks_free,
// blocks_total, programs (those shown: index, name, start_sector, offset,
// num_cluster, num_remainder, length, flags), problems, warnings; comparison
// when there was one (list, identical, then sizes, or offset and where, or
// the list's error); with --extract, extracted (entry, path, length), list
// (its path or null) and failures. An operand that could not be read is an
// object of its path and its error.
void write_json_item(Output& out, const ImageListing& listing, bool first);
void write_json_end(Output& out, bool any);

// The whole document as one string, as those two write it.
std::string json_listing(const std::vector<ImageListing>& listings);

// Text as a JSON string literal, quotes included; bytes that are not UTF-8
// become U+FFFD.
std::string json_string(std::string_view text);

// The same, written to `out` a piece at a time, for a text as long as a list.
void write_json_string(Output& out, std::string_view text);

// Texts as the items of a JSON array, between its brackets.
std::string json_items(const std::vector<std::string>& texts);

}  // namespace rompack::inspect
