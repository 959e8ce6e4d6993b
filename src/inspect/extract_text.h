#pragma once

#include <string>
#include <string_view>

#include "inspect/extract.h"

// What an extraction wrote, in words.
namespace rompack::inspect {

// A line for each file written, "IMAGE: wrote PATH, N bytes" (the list:
// "IMAGE: wrote PATH, the list that rebuilds this image"), then one for each
// file not written and why, each after `image`, the image's path.
std::string extraction_text(std::string_view image, const Extraction& extraction);

}  // namespace rompack::inspect
