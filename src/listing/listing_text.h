#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/output.h"
#include "inspect/inspection.h"
#include "inspect/printable.h"

namespace rompack::inspect {

// The first line about a file, after "IMAGE: ": what it is (an image of a
// mode, sound or with how many problems, perhaps in the first bytes of a
// read-back; erased; all zero; or no image, and why), its size and CRC-32,
// and for an image the entries used and the free blocks.
std::string header_line(const ImageReport& report);

// What a read-back holds past its image, after "the rest, N bytes, ": "is
// erased", "repeats it", or "is neither erased nor a repeat of it from
// offset 0x40010".
std::string rest_words(const ReadBack& read_back);

// The image's problems as "PATH: problem" lines: the first 20 of them and a
// line that says how many more and the option that shows them, unless
// `all_problems`; none for what is no image, whose header says it.
std::string problem_text(std::string_view path, const ImageReport& report, bool all_problems);

// The header line, the table of the programs shown with aligned columns,
// then the image's problems as problem_text gives them, the patterns that matched nothing, the
// warnings as "IMAGE: warning: ..." lines, a line for each file extracted ("IMAGE: wrote PATH, N
// bytes"), the extraction's problems and the comparison's line. "" for an operand that could not be
// read.
std::string text_listing(const ImageListing& listing, bool all_problems = false);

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
// fields path, those of json_report_fields (size null when only more than
// what is read is known, crc32 when not read), programs (those shown: index,
// name, start_sector, offset, num_cluster, num_remainder, length, flags),
// problems (every one, the patterns that matched nothing last), warnings; comparison
// when there was one (list, identical, then sizes, or offset and where, or
// the list's error); with --extract, extracted (entry, path, length), list
// (its path or null) and failures. An operand that could not be read is an
// object of its path and its error.
// With `with_map`, each image's object ends in its map, as json_map gives it.
void write_json_item(Output& out, const ImageListing& listing, bool first, bool with_map = false);
void write_json_end(Output& out, bool any);

// The fields of a file's JSON object that a listing and a diff share, with
// commas between them: kind ("image", "erased", "all_zero", "no_image"),
// size, mode, crc32 (the file's), read_back (image_size, crc32, rest:
// "erased", "repeats" or "other", departs), entries_used, entries_total,
// blocks_free, blocks_total; null where the file has none.
std::string json_report_fields(const ImageReport& report);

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
