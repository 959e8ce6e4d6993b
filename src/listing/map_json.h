#pragma once

#include <vector>

#include "common/json.h"
#include "inspect/block_map.h"

// romdir --map --json: an image's blocks as data, at the end of its object
// in the listing's document.
namespace rompack::inspect {

// Writes the blocks as an array of objects, one a line: block (from 1), kind
// (kind_word), entry (or null), problem.
void write_map(json::Value value, const std::vector<MapBlock>& blocks);

}  // namespace rompack::inspect
