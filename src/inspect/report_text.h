#pragma once

#include <string>
#include <string_view>

#include "inspect/compare.h"
#include "inspect/image_check.h"

// How the report of one file is said in words, by every mode that shows one:
// its first line, its problems, and how it compared with a list's image.
namespace rompack::inspect {

// The first line about a file, after "IMAGE: ": what it is (an image of a
// mode, sound or with how many problems, perhaps in the first bytes of a
// read-back; erased; all zero; or no image, and why), its size and CRC-32,
// and for an image the entries used and the free blocks; after the format
// of the records it was read from, if any ("Intel HEX: M048 image, ...").
std::string header_line(const ImageReport& report);

// What a read-back holds past its image, after "the rest, N bytes, ": "is
// erased", "repeats it", or "is neither erased nor a repeat of it from
// offset 0x40010".
std::string rest_words(const ReadBack& read_back);

// What follows the image in a file of `file_size` bytes: "; the rest,
// 262144 bytes, is erased" ("; the rest after it, ..." after erased bytes
// and the image), or "" where nothing does.
std::string rest_text(const ReadBack& read_back, std::uint64_t file_size);

// The image's problems as "PATH: problem" lines: the first 20 of them and a
// line that says how many more and the option that shows them, unless
// `all_problems`; none for what is no image, whose header says it.
std::string problem_text(std::string_view path, const ImageReport& report, bool all_problems);

// What a file of records leaves out, as "PATH: Intel HEX leaves out 0x00200
// to 0x0027F (128 bytes), read as erased" lines, the first 20 of them and a
// line that says how many more, unless `all`; none for a binary file.
std::string gap_text(std::string_view path, const ImageReport& report, bool all);

// The comparison as the listing says it, after "IMAGE: ": "identical to the
// image of LIST" ("holds the image of LIST in its first 262144 bytes" for a
// read-back), or how and where it differs.
std::string comparison_line(const Comparison& comparison);

}  // namespace rompack::inspect
