/*
 * Writes an image's blocks as a JSON array in the vector's order.
 */
#include "listing/map_json.h"

namespace rompack::inspect {

void write_map(json::Value value, const std::vector<MapBlock>& blocks) {
    value.array(json::on_lines(4, 3), [&](json::Array& map) {
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            const MapBlock& block = blocks[b];
            map.item().object([&](json::Object& object) {
                // Index 0 is written as block 1. An entry of 0 stands for no program and becomes
                // null, so readers never see 0 as an entry.
                object.field("block", b + 1)
                    .field("kind", kind_word(block.kind))
                    .field("entry", block.entry != 0 ? std::optional(block.entry) : std::nullopt)
                    .field("problem", block.problem);
            });
        }
    });
}

}  // namespace rompack::inspect
