#pragma once

#include <string>
#include <vector>

#include "inspect/image_check.h"

namespace rompack::inspect {

// What a 4096-byte block of an image holds.
enum class BlockKind {
    program,    // bytes of a program's recorded length
    fill,       // the zero fill after a program's bytes, and nothing else
    gap,        // nothing, before the free blocks: only a damaged image has one
    free,       // nothing, counted free
    directory,  // the last block, which holds the directory
};

// Every kind, in the order above.
inline constexpr BlockKind block_kinds[] = {BlockKind::program, BlockKind::fill, BlockKind::gap,
                                            BlockKind::free, BlockKind::directory};

// One block: what it holds, the entry (from 1) of the program whose bytes
// or fill it holds (0 for none; of two, the one placed first), and whether a
// problem of the report is about its bytes (ImageReport::concerns).
struct MapBlock {
    BlockKind kind = BlockKind::free;
    int entry = 0;
    bool problem = false;
    bool operator==(const MapBlock&) const = default;
};

// The map that romdir --map draws and the web page's bar shows: every block
// of the image in order, empty for bytes of no mode.
std::vector<MapBlock> map_blocks(const ImageReport& report);

// The kind's letter, as block_map gives it: 'P', 'z', 'g', '.' or 'D'.
char kind_letter(BlockKind kind);

// The kind in a word, as JSON gives it: "program", "fill", "gap", "free", "directory".
const char* kind_word(BlockKind kind);

// The kind in the words of the map's key, which the page's bar says too: "a
// program's bytes", "its zero fill alone", "a gap no program takes", "free",
// "the directory".
const char* kind_words(BlockKind kind);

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
