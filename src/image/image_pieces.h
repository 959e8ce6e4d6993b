#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/file_content.h"

namespace rompack {

// An image being built, as the runs of bytes it is made of, in order: views
// of the programs' own bytes, of zeros and of bytes it keeps itself (the
// directory). Nothing is copied, so that the image costs no memory of its
// own: a run takes about a millisecond, and touching half a megabyte of new
// memory would add a good part of that. The bytes viewed must outlive it.
class ImagePieces {
  public:
    ImagePieces() = default;
    ImagePieces(ImagePieces&&) = default;
    ImagePieces& operator=(ImagePieces&&) = default;
    // A copy would view the original's own bytes.
    ImagePieces(const ImagePieces&) = delete;
    ImagePieces& operator=(const ImagePieces&) = delete;

    // Appends a view of `bytes`, which someone else keeps.
    void append(ByteView bytes);

    // Appends `count` zero bytes.
    void append_zeros(std::uint64_t count);

    // Appends `bytes`, kept here.
    void append_kept(Bytes bytes);

    // Drops everything past the first `length` bytes. Dropping bytes that
    // are not zero, or more bytes than there are, is an internal error.
    void cut(std::uint64_t length);

    // The number of bytes.
    std::uint64_t size() const { return size_; }

    // The runs of bytes in order, for writing them out.
    std::span<const ByteView> views() const { return views_; }

    // All the bytes in one buffer.
    Bytes flatten() const;

  private:
    std::vector<ByteView> views_;
    std::uint64_t size_ = 0;
    std::vector<Bytes> kept_;
};

}  // namespace rompack
