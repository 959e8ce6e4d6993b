/*
 * Builds an image as a list of views with a running byte count. Both ways of adding zeros or kept
 * bytes end in append, so size_ stays the sum of the view lengths, and cut shortens the two
 * together. Only flatten copies the viewed bytes.
 */
#include "image/image_pieces.h"

#include <algorithm>
#include <array>

#include "common/invariant.h"

namespace rompack {

namespace {

// One block of zeros, viewed as often as a fill needs it.
constexpr std::array<std::uint8_t, 4096> zero_block{};

}  // namespace

void ImagePieces::append(ByteView bytes) {
    // With empty runs left out, no view in the list is empty, so each turn of the loop in cut
    // takes off at least one byte.
    if (!bytes.empty()) {
        views_.push_back(bytes);
        size_ += bytes.size();
    }
}

void ImagePieces::append_zeros(std::uint64_t count) {
    while (count > 0) {
        // A fill longer than the zero block becomes several views of it: 5000 zeros are one view
        // of 4096 and one of 904.
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, zero_block.size()));
        append(ByteView(zero_block.data(), n));
        count -= n;
    }
}

void ImagePieces::append_kept(Bytes bytes) {
    // Moving the buffer in keeps its bytes where they are, so the view stays good.
    kept_.push_back(std::move(bytes));
    append(kept_.back());
}

void ImagePieces::cut(std::uint64_t length) {
    ROMPACK_INVARIANT(length <= size_);
    while (size_ > length) {
        ByteView& last = views_.back();
        // With last views of 4096 and 904 bytes, dropping 1000 removes the 904 whole, then 96 from
        // the one before, which keeps 4000.
        const std::uint64_t drop = std::min<std::uint64_t>(size_ - length, last.size());
        const ByteView dropped = last.last(static_cast<std::size_t>(drop));
        ROMPACK_INVARIANT(std::all_of(dropped.begin(), dropped.end(),
                                      [](std::uint8_t byte) { return byte == 0; }));
        last = last.first(last.size() - dropped.size());
        size_ -= drop;
        if (last.empty()) {
            views_.pop_back();
        }
    }
}

Bytes ImagePieces::flatten() const {
    Bytes bytes;
    bytes.reserve(static_cast<std::size_t>(size_));
    for (const ByteView view : views_) {
        bytes.insert(bytes.end(), view.begin(), view.end());
    }
    return bytes;
}

}  // namespace rompack
