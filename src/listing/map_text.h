#pragma once

#include <string>
#include <vector>

#include "inspect/block_map.h"
#include "listing/listing.h"

// romdir --map: an image's blocks drawn as text, one character a block, so
// that it reads the same with colour and without it; the colours (ANSI
// escape sequences) only repeat what the characters say.
namespace rompack::inspect {

// The blocks in a row of the map: a row with its number fits 80 columns.
inline constexpr std::size_t map_row_blocks = 64;

// The character of each block of the map, in order: a program's blocks
// carry its letter (A to Z in the order of the programs' offsets, and then
// again from A, so that neighbours differ), upper case for its bytes and
// lower case for a block of its zero fill alone; '-' a gap, '.' a free
// block, '#' the directory.
std::string map_characters(const std::vector<MapBlock>& blocks);

// The header line as the listing has it, then the map in rows of 64 blocks
// in groups of 8, each row after the number of its first block (from 1) and
// followed, where a problem is about some of its blocks, by a row with '^'
// under those; then a line for each program (its letter, entry, name and
// blocks), a key of the characters used, and what the listing says after its
// table but its warnings (lines_after_the_table): the image's problems, the
// patterns that matched nothing, the files extracted, the comparison.
// `colour` adds the escape sequences. "" for an operand that could not be
// read.
std::string text_map(const ImageListing& listing, bool colour, bool all_problems);

}  // namespace rompack::inspect
