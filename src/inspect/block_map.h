#pragma once

#include <string>

#include "inspect/image_check.h"

namespace rompack::inspect {

// The image's 4096-byte blocks, one character each, as the web page draws
// them: 'P' for a block that holds bytes of a program's recorded length, 'z'
// for one of its zero fill alone, '.' for a free block, and 'D' for the last
// block, which holds the directory. A program's fill runs to where the next
// program starts, and the last one's as far as the free blocks of the report
// leave it. "" for bytes of no mode. Never throws but std::bad_alloc.
std::string block_map(const ImageReport& report);

}  // namespace rompack::inspect
