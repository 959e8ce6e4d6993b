#include "image/fit.h"

#include <algorithm>
#include <numeric>

#include "image/layout.h"

namespace rompack {

namespace {

// Whether the directory fits in the zero fill after a program of `length`.
bool fill_holds_directory(const ModeConfig& config, std::uint64_t length) {
    return zero_fill_length(config, length) >= directory_region_size(config);
}

}  // namespace

std::uint64_t blocks_taken(const ModeConfig& config, std::uint64_t length) {
    return padded_length(config, length) / config.padding_size;
}

Fit fit_of(const ModeConfig& config, std::span<const std::uint64_t> lengths) {
    Fit fit;
    const std::uint64_t area = file_area_of(config, lengths);
    fit.program_blocks = area / config.padding_size;
    fit.too_many = lengths.size() > config.max_number_of_files;
    fit.refusal = file_area_refusal(config, area);
    // The program placed last, whose fill holds the directory of a full
    // image: the one of the longest fill, the first of equals.
    bool last_fill_holds = false;
    if (!lengths.empty()) {
        const auto last = std::min_element(lengths.begin(), lengths.end(), [&](auto a, auto b) {
            return a % config.padding_size < b % config.padding_size;
        });
        last_fill_holds = fill_holds_directory(config, *last);
        if (!fit.refusal) {
            fit.refusal = directory_refusal(config, area, *last);
        }
    }
    const std::uint64_t total = blocks_in_image(config);
    fit.directory_in_fill = fit.program_blocks >= total && last_fill_holds;
    fit.blocks_needed = fit.program_blocks + (fit.directory_in_fill ? 0 : 1);
    fit.blocks_over = fit.blocks_needed > total ? fit.blocks_needed - total : 0;
    if (!fit.refusal) {
        fit.blocks_free = free_blocks(config, area);
    }
    return fit;
}

std::vector<std::uint64_t> lengths_without(std::span<const std::uint64_t> lengths,
                                           std::span<const std::size_t> left_out) {
    std::vector<bool> out(lengths.size());
    for (const std::size_t place : left_out) {
        out[place] = true;
    }
    std::vector<std::uint64_t> rest;
    for (std::size_t place = 0; place < lengths.size(); ++place) {
        if (!out[place]) {
            rest.push_back(lengths[place]);
        }
    }
    return rest;
}

std::vector<std::size_t> fewest_to_leave_out(const ModeConfig& config,
                                             std::span<const std::uint64_t> lengths) {
    const std::size_t count = lengths.size();
    const auto blocks = [&](std::size_t place) { return blocks_taken(config, lengths[place]); };
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The most blocks first; of equals, the later first.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return blocks(a) != blocks(b) ? blocks(a) > blocks(b) : a > b;
    });
    const std::size_t fewest = count > config.max_number_of_files
                                   ? count - static_cast<std::size_t>(config.max_number_of_files)
                                   : 0;
    for (std::size_t k = fewest; k <= count; ++k) {
        std::vector<std::size_t> out(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(k));
        const Fit rest = fit_of(config, lengths_without(lengths, out));
        if (rest.fits()) {
            std::sort(out.begin(), out.end());
            return out;
        }
        if (rest.too_many || rest.program_blocks != blocks_in_image(config)) {
            continue;
        }
        // The rest fills the image, and no fill of it holds the directory: a
        // program left out whose fill does changes places with a kept one of
        // as many blocks, and as many blocks are left out.
        for (std::size_t j = 0; j < k; ++j) {
            for (std::size_t kept = k; kept < count; ++kept) {
                if (fill_holds_directory(config, lengths[out[j]]) &&
                    blocks(order[kept]) == blocks(out[j])) {
                    out[j] = order[kept];
                    std::sort(out.begin(), out.end());
                    return out;
                }
            }
        }
    }
    return order;  // not reached: with every program left out, the rest fits
}

}  // namespace rompack
