/*
 * Turns an image's report into one MapBlock per block, and gives the kinds their letters and
 * words. map_blocks paints in layers over blocks that all start as free: programs and their fill
 * in offset order, then gaps, then the directory, then the problem marks. Later layers rely on
 * what the earlier ones left, so their order matters. block_map and block_entries each project
 * that same result, so position k in either is the same block.
 */
#include "inspect/block_map.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "input/config.h"

namespace rompack::inspect {

std::vector<MapBlock> map_blocks(const ImageReport& report) {
    constexpr std::uint64_t block_bytes = padding_size;
    // Returning here also keeps total - 1 below from wrapping and gives blocks.back() an element.
    if (report.blocks_total <= 0) {
        return {};
    }
    const auto total = static_cast<std::uint64_t>(report.blocks_total);
    std::vector<MapBlock> blocks(static_cast<std::size_t>(total));
    const std::vector<const ProgramEntry*> sorted = by_offset(report.programs);
    // Where the file area ends: every block before the free ones and the directory's.
    const std::uint64_t area_end =
        total - 1 -
        std::clamp<std::uint64_t>(
            static_cast<std::uint64_t>(std::max<std::int64_t>(report.blocks_free, 0)), 0,
            total - 1);
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        const ProgramEntry& program = *sorted[k];
        const std::uint64_t first = program.offset / block_bytes;
        // Rounded up, so a partly filled block counts as data. From offset 0, 5000 bytes give
        // data_end 2 and fill_end 2, so no block is fill alone; 8192 bytes give 2 and 3, so block
        // 2 is.
        const std::uint64_t data_end =
            (program.offset + program.recorded_length + block_bytes - 1) / block_bytes;
        // A fill is never more than the block that the program's length begins.
        std::uint64_t fill_end = first + program.recorded_length / block_bytes + 1;
        const std::uint64_t next =
            k + 1 < sorted.size() ? sorted[k + 1]->offset / block_bytes : area_end;
        // The next program's start cuts only the fill: data that runs into that program keeps its
        // full extent.
        fill_end = std::min(fill_end, std::max(next, data_end));
        for (std::uint64_t b = first; b < std::min(fill_end, total); ++b) {
            MapBlock& block = blocks[static_cast<std::size_t>(b)];
            // A block already holding program bytes keeps its first owner, while a fill block can
            // still be taken over.
            if (block.kind != BlockKind::program) {
                block = {b < data_end ? BlockKind::program : BlockKind::fill, program.index};
            }
        }
    }
    for (std::uint64_t b = 0; b < std::min(area_end, total); ++b) {
        if (blocks[static_cast<std::size_t>(b)].kind == BlockKind::free) {
            blocks[static_cast<std::size_t>(b)].kind = BlockKind::gap;
        }
    }
    // Replaces the whole MapBlock, even one a program's bytes reached, so it must come before the
    // problem marks, which it would erase.
    blocks.back() = {BlockKind::directory, 0};
    for (const ByteSpan& span : report.concerns) {
        // `to` is exclusive: a span from 4000 to 4096 marks block 0 alone.
        const std::uint64_t last = std::min((span.to - 1) / block_bytes, total - 1);
        for (std::uint64_t b = span.from / block_bytes; b <= last; ++b) {
            blocks[static_cast<std::size_t>(b)].problem = true;
        }
    }
    return blocks;
}

namespace {

// Each kind's letter and word, in the order of BlockKind.
struct KindNames {
    char letter;
    const char* word;
    const char* words;
};
// Indexed by the enum's value, so a new BlockKind needs its row at the same position.
constexpr std::array<KindNames, 5> kind_names{{
    {'P', "program", "a program's bytes"},
    {'z', "fill", "its zero fill alone"},
    {'g', "gap", "a gap no program takes"},
    {'.', "free", "free"},
    {'D', "directory", "the directory"},
}};

}  // namespace

char kind_letter(BlockKind kind) {
    return kind_names[static_cast<std::size_t>(kind)].letter;
}

const char* kind_word(BlockKind kind) {
    return kind_names[static_cast<std::size_t>(kind)].word;
}

const char* kind_words(BlockKind kind) {
    return kind_names[static_cast<std::size_t>(kind)].words;
}

std::string block_map(const ImageReport& report) {
    std::string map;
    for (const MapBlock& block : map_blocks(report)) {
        map += kind_letter(block.kind);
    }
    return map;
}

std::vector<int> block_entries(const ImageReport& report) {
    std::vector<int> entries;
    for (const MapBlock& block : map_blocks(report)) {
        entries.push_back(block.entry);
    }
    return entries;
}

}  // namespace rompack::inspect
