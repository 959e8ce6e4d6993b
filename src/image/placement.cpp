/*
 * Picks one file in a single pass over the lengths and exchanges it with the last, which has to
 * happen before placing, as the starting sectors follow from the order.
 */
#include "image/placement.h"

#include <utility>

#include "input/config.h"

namespace rompack {

void move_smallest_file_to_back(std::string_view modus, std::vector<FileContent>& contents) {
    if (contents.empty()) {
        return;
    }
    const ModeConfig config = get_config(modus);
    std::size_t chosen = 0;
    for (std::size_t k = 1; k < contents.size(); ++k) {
        // Lengths 5000, 8192 and 100 leave 904, 0 and 100, so the second is chosen: a whole number
        // of blocks is followed by the longest fill.
        if (contents[k].content.size() % config.padding_size <
            contents[chosen].content.size() % config.padding_size) {
            chosen = k;
        }
    }
    if (chosen != contents.size() - 1) {
        std::swap(contents[chosen], contents.back());
    }
}

}  // namespace rompack
