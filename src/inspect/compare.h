#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "image/build_image.h"
#include "inspect/inspection.h"

namespace rompack::inspect {

// Compares an image (its bytes, a read-back's first ones, and its report)
// with the one built from a list file. Images of two sizes differ in their sizes (and modes), which
// is all that is said then; else the first differing offset is named with what it falls in: a
// program's data, the zero fill after it, the zeros before the directory, or a directory entry.
Comparison compare_images(const BuiltImage& expected, std::span<const std::uint8_t> actual,
                          const ImageReport& actual_report, const std::string& list);

// The comparison as the listing says it, after "IMAGE: ": "identical to the
// image of LIST" ("holds the image of LIST in its first 262144 bytes" for a
// read-back), or how and where it differs.
std::string comparison_line(const Comparison& comparison);

}  // namespace rompack::inspect
