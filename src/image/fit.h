#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/error.h"
#include "input/config.h"

// Whether programs fit an image, from their lengths alone, as rompack
// judges them when it writes the image (build_image): for a plan made
// before any program is read, and for what to leave out when they do not.
namespace rompack {

// What rompack makes of programs of some lengths in one mode.
struct Fit {
    std::uint64_t program_blocks = 0;  // blocks of the programs with their zero fill
    bool directory_in_fill = false;    // the programs fill the image (or more), and the
                                       // directory takes no block: it is in the last one's fill
    bool too_many = false;             // more programs than the mode's entries
    Outcome refusal;                   // rompack's refusal of their sizes, or nothing
    std::uint64_t blocks_needed = 0;   // the programs' and, unless in a fill, the directory's
    std::uint64_t blocks_over = 0;     // blocks more than the image holds that they need
    std::int64_t blocks_free = 0;      // when they fit, as rompack reports them

    // True when rompack writes the image.
    bool fits() const { return !too_many && !refusal; }
};

// The blocks that a program of `length` bytes takes with its zero fill:
// floor(length / 4096) + 1.
std::uint64_t blocks_taken(const ModeConfig& config, std::uint64_t length);

// The fit of programs of `lengths` in the mode: their blocks, each program
// taking floor(length / 4096) + 1; the directory in a block of its own, or,
// when the programs fill the image, in the zero fill of the program that
// rompack places last (the one with the smallest length mod 4096), which must
// then be at least the directory's size; rompack's refusal, as the file
// area's size or the directory's (never the count's, which the list's check
// says); and the blocks over: those the programs and the directory need past
// the image's.
Fit fit_of(const ModeConfig& config, std::span<const std::uint64_t> lengths);

// The lengths but those at the places `left_out`, in order.
std::vector<std::uint64_t> lengths_without(std::span<const std::uint64_t> lengths,
                                           std::span<const std::size_t> left_out);

// The fewest programs (their places in `lengths`, in order) to leave out for
// the rest to fit; of the ways to leave out that many, the one that leaves
// out the programs of the most blocks, and of equals the later ones.
std::vector<std::size_t> fewest_to_leave_out(const ModeConfig& config,
                                             std::span<const std::uint64_t> lengths);

}  // namespace rompack
