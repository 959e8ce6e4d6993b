#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "image/build_image.h"
#include "inspect/listing.h"

namespace rompack::inspect {

// Compares an image with the one built from a list file, byte for byte, and
// names what the first differing offset falls in: a program's data, the zero
// fill after it, the zeros before the directory, or a directory entry. When
// one image is a prefix of the other, the first offset past the shorter one
// differs. Never throws but std::bad_alloc.
Comparison compare_images(const BuiltImage& expected, std::span<const std::uint8_t> actual,
                          const std::string& list);

}  // namespace rompack::inspect
