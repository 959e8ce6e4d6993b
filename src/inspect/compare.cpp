/*
 * Compares an image with the one built from a list and puts the first difference into words.
 * compare_images settles the sizes first and stops there if they differ, since an offset means
 * little between two layouts. Only then are bytes compared, and where_in maps the first differing
 * offset onto the expected image's layout, not the actual one's.
 */
#include "inspect/compare.h"

#include <algorithm>

#include "common/invariant.h"
#include "common/printable.h"
#include "common/same_bytes.h"
#include "image/layout.h"
#include "input/config.h"

namespace rompack::inspect {

namespace {

// The tests run from the image's end downwards, so the program loop sees only offsets before the
// directory. The expected image must have a mode's size, as the layout is derived from it.
std::string where_in(const BuiltImage& expected, std::uint64_t offset) {
    const Mode* mode = mode_of_size(expected.pieces.size());
    ROMPACK_INVARIANT(mode != nullptr);
    const ModeConfig config = get_config(mode->code);
    const std::uint64_t directory_start = config.final_file_size - directory_region_size(config);
    if (offset >= config.final_file_size) {
        return "the bytes past the image's end";
    }
    if (offset >= directory_start) {
        // Entries count from 1: the directory's first byte is in entry 1, and the byte
        // directory_entry_size further on begins entry 2.
        return "directory entry " +
               std::to_string((offset - directory_start) / directory_entry_size + 1);
    }
    for (std::size_t k = 0; k < expected.placed.size(); ++k) {
        const FileContent& file = expected.placed[k];
        const std::uint64_t start =
            static_cast<std::uint64_t>(file.starting_sector) * config.sector_size;
        const std::uint64_t length = file.content.size();
        // The list's name, which may hold any ASCII byte, as every name is shown.
        const std::string label =
            "entry " + std::to_string(k + 1) + " (" + printable(file.filename) + ")";
        if (offset >= start && offset < start + length) {
            return label;
        }
        // Data and fill are half-open ranges that meet at start + length, so an offset there
        // belongs to the fill, if there is any.
        if (offset >= start + length &&
            offset < start + length + zero_fill_length(config, length)) {
            return "the zero fill after " + label;
        }
    }
    return "the zero bytes before the directory";
}

// With `exact` false the size is only a lower bound, hence "more than".
std::string size_and_mode(std::uint64_t size, bool exact, const std::string& modus) {
    return (exact ? "" : "more than ") + byte_count(size) + " (" +
           (modus.empty() ? "no mode" : "mode " + modus) + ")";
}

}  // namespace

Comparison compare_images(const BuiltImage& expected, std::span<const std::uint8_t> actual,
                          const ImageReport& actual_report, const std::string& list) {
    Comparison comparison;
    comparison.list = list;
    // Set before any return, so a result about sizes also tells that the image came from a
    // read-back.
    if (actual_report.read_back) {
        comparison.within = actual_report.read_back;
        comparison.file_size = actual_report.size;
    }
    const std::uint64_t expected_size = expected.pieces.size();
    // A read-back is compared by the image it holds, whose size is its mode's.
    const std::uint64_t size =
        actual_report.read_back ? actual_report.read_back->image_size : actual_report.size;
    // An image that is not whole ends here even when its size agrees.
    if (!actual_report.whole || size != expected_size) {
        comparison.sizes =
            "this image is " + size_and_mode(size, actual_report.size_exact, actual_report.modus) +
            ", the list's " +
            size_and_mode(expected_size, true, std::string(mode_of_size(expected_size)->code));
        return comparison;
    }
    const Bytes bytes = expected.bytes();
    const std::uint64_t offset = same_prefix(bytes, actual);
    // Both lengths must be reached: if one side is merely a prefix of the other, the offset where
    // it ends is reported as the difference.
    if (offset == bytes.size() && offset == actual.size()) {
        comparison.identical = true;
        return comparison;
    }
    comparison.offset = offset;
    comparison.where = where_in(expected, offset);
    return comparison;
}

}  // namespace rompack::inspect
