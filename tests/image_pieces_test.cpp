/*
 * Joins views, zeros and kept bytes into one image, then cuts it back, checking the bytes, the
 * size and the number of pieces.
 */
#include "image/image_pieces.h"

#include <gtest/gtest.h>

namespace rompack {
namespace {

// Built from iterators, so NUL bytes do not end the string.
std::string text(const ImagePieces& image) {
    const Bytes bytes = image.flatten();
    return {bytes.begin(), bytes.end()};
}

TEST(ImagePieces, HoldsViewsZerosAndKeptBytesInOrder) {
    const Bytes program{'a', 'b', 'c'};
    ImagePieces image;
    image.append(program);
    image.append(ByteView());
    image.append_zeros(5000);  // more than one block of zeros
    image.append_kept({'D', 0});
    EXPECT_EQ(image.size(), 5005u);
    EXPECT_EQ(text(image), "abc" + std::string(5000, '\0') + std::string("D\0", 2));
    // One view for the program, two for the zeros and one for the kept bytes; the empty view adds
    // none.
    EXPECT_EQ(image.views().size(), 4u);

    // Moved, the views stay good: the kept bytes do not move.
    ImagePieces moved = std::move(image);
    EXPECT_EQ(text(moved), "abc" + std::string(5000, '\0') + std::string("D\0", 2));
}

TEST(ImagePieces, CutsZerosAcrossPieces) {
    const Bytes program{'a', 'b', 'c'};
    ImagePieces image;
    image.append(program);
    image.append_zeros(9000);
    image.cut(3 + 100);
    EXPECT_EQ(image.size(), 103u);
    EXPECT_EQ(text(image), "abc" + std::string(100, '\0'));
    // Takes the zeros away entirely, and no empty piece may stay behind.
    image.cut(3);
    EXPECT_EQ(text(image), "abc");
    EXPECT_EQ(image.views().size(), 1u);
}

// The size is 13, so 2 would cut into "abc" and 14 lies past the end.
TEST(ImagePiecesDeathTest, CuttingBytesThatAreNotZeroIsAnInternalError) {
    const Bytes program{'a', 'b', 'c'};
    ImagePieces image;
    image.append(program);
    image.append_zeros(10);
    EXPECT_DEATH(image.cut(2), "internal error: .* does not hold");
    EXPECT_DEATH(image.cut(14), "internal error: length <= size_ does not hold");
}

}  // namespace
}  // namespace rompack
