#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "common/error.h"
#include "image/build_image.h"
#include "inspect/image_check.h"

namespace rompack::inspect {

// How an image compared with the image that a list file gives.
struct Comparison {
    std::string list;  // the list file's path, as shown
    bool identical = false;
    std::string sizes;               // how the sizes differ, when they do: then no offset
    std::uint64_t offset = 0;        // the first offset that differs
    std::string where;               // what that offset falls in, as "entry 2 (HELLO.COM)"
    std::optional<ReadBack> within;  // a read-back's image: the image it holds was compared
    std::uint64_t file_size = 0;     // the read-back's
    // Why the list gave no image, when it did not: then nothing else. One
    // message for every image, which can quote a line as long as the list.
    std::shared_ptr<const Failure> failure;
};

// Compares an image (its bytes, a read-back's first ones, and its report)
// with the one built from a list file. Images of two sizes differ in their sizes (and modes), which
// is all that is said then; else the first differing offset is named with what it falls in: a
// program's data, the zero fill after it, the zeros before the directory, or a directory entry.
Comparison compare_images(const BuiltImage& expected, std::span<const std::uint8_t> actual,
                          const ImageReport& actual_report, const std::string& list);

}  // namespace rompack::inspect
