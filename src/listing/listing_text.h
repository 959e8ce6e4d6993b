#pragma once

#include <string>

#include "listing/listing.h"

// The listing in words, as romdir prints it: one block of lines an image.
namespace rompack::inspect {

// The header line (report_text.h), the table of the programs shown with
// aligned columns, then the image's problems as problem_text gives them, the
// patterns that matched nothing, the warnings as "IMAGE: warning: ..."
// lines, a line for each file extracted ("IMAGE: wrote PATH, N bytes"), the
// extraction's problems and the comparison's line. "" for an operand that
// could not be read.
std::string text_listing(const ImageListing& listing, bool all_problems = false);

// What the listing says after its table: what a file of records leaves out
// (gap_text), the image's problems as problem_text gives them, the patterns
// that matched nothing, with `with_warnings` the warnings (as many as the
// problems are shown, unless `all_problems`), a line for each file extracted
// and what was not, and the comparison's line.
std::string lines_after_the_table(const ImageListing& listing, bool all_problems,
                                  bool with_warnings);

// The programs that the listing shows: those a pattern chose, or all.
std::vector<ProgramEntry> shown_programs(const ImageListing& listing);

}  // namespace rompack::inspect
