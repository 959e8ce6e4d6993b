#pragma once

#include <string>
#include <vector>

#include "inspect/image_check.h"

namespace rompack::inspect {

// The image's 4096-byte blocks, one character each, as the web page draws
// them: 'P' for a block that holds bytes of a program's recorded length, 'z'
// for one of its zero fill alone, 'g' for a block before the free ones that
// no program takes (a gap, which only a damaged image has), '.' for a free
// block, and 'D' for the last block, which holds the directory. A program's
// fill runs to where the next program starts, and the last one's as far as
// the free blocks of the report leave it; so the free blocks are the
// report's, but where a program's bytes lie among them. "" for bytes of no
// mode.
std::string block_map(const ImageReport& report);

// For each block of the map, the entry (from 1) of the program whose bytes
// or fill it holds, 0 for none.
std::vector<int> block_entries(const ImageReport& report);

}  // namespace rompack::inspect
