// Image reading: romdir's listing and checking of any bytes, and the map of
// an image's blocks. The input is read twice: as it is (a whole image when
// it is 262144 or 524288 bytes long, as the seeds are), and laid into an
// image of the mode its first byte chooses, the next bytes as the directory
// region and the rest from the image's start, so that short inputs reach the
// directory checks too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "inspect/block_map.h"
#include "inspect/image_check.h"
#include "listing/listing_json.h"
#include "listing/listing_text.h"
#include "listing/map_text.h"

namespace {

void read_and_list(std::span<const std::uint8_t> image) {
    rompack::inspect::ImageListing listing;
    listing.path = "image.rom";
    listing.inspection.report = rompack::inspect::read_image(image);
    const rompack::inspect::ImageReport& report = listing.inspection.report;
    for (const std::string& problem : report.problems) {
        FUZZ_ASSERT(!problem.empty() && problem.find('\n') == std::string::npos, problem);
    }
    // What is no image is said by one reason and one line; an image, of a
    // mode, maybe in the first bytes of a larger read-back, has its mode's
    // size or holds it.
    const bool an_image = report.kind == rompack::inspect::FileKind::image;
    FUZZ_ASSERT(an_image == !report.modus.empty(), "a mode for an image alone");
    FUZZ_ASSERT(an_image || (report.problems.size() == 1 && report.programs.empty() &&
                             report.problems[0].rfind("no image: ", 0) == 0),
                "what is no image is one problem");
    const std::size_t image_size = report.read_back ? report.read_back->image_size : image.size();
    FUZZ_ASSERT(!an_image || image_size == (report.modus == "M048" ? 262144u : 524288u),
                "an image of its mode's size");
    FUZZ_ASSERT(!report.read_back || image.size() > report.read_back->image_size, "a read-back");
    FUZZ_ASSERT(report.blocks_free >= 0 && report.blocks_free <= report.blocks_total,
                "free blocks");
    const std::string text = rompack::inspect::text_listing(listing);
    FUZZ_ASSERT(!text.empty() && text.back() == '\n', "text listing");
    FUZZ_ASSERT(an_image || text.find('\n') + 1 == text.size(), "one line for no image");
    // An image's problems as far as a screen holds them, and how many more.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    FUZZ_ASSERT(lines <= 1 + (report.programs.empty() ? 0 : report.programs.size() + 1) + 21, text);
    const std::string json = rompack::inspect::json_listing({listing});
    FUZZ_ASSERT(json.front() == '[', "json listing");

    // One character for each block, the directory's last, and beside it the
    // entry whose bytes or fill each block holds. A sound image has no gap;
    // its free blocks are as many as the report counts, and only past every
    // program's blocks.
    const std::string blocks = rompack::inspect::block_map(report);
    const std::vector<int> entries = rompack::inspect::block_entries(report);
    if (!an_image) {
        FUZZ_ASSERT(blocks.empty() && entries.empty(), "a map of bytes of no mode");
        return;
    }
    FUZZ_ASSERT(blocks.size() == static_cast<std::size_t>(report.blocks_total), blocks);
    FUZZ_ASSERT(blocks.back() == 'D', blocks);
    FUZZ_ASSERT(blocks.find_first_not_of("Pzg.D") == std::string::npos, blocks);
    FUZZ_ASSERT(entries.size() == blocks.size(), blocks);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const bool programs = blocks[b] == 'P' || blocks[b] == 'z';
        FUZZ_ASSERT(programs == (entries[b] >= 1 && entries[b] <= report.entries_total), blocks);
    }
    // The map as romdir --map draws it: rows that fit 80 columns, a block a
    // problem is about only where the report has a problem, and with colour
    // more bytes for the same characters.
    listing.inspection.blocks = rompack::inspect::map_blocks(report);
    const std::string map = rompack::inspect::text_map(listing, false, true);
    for (std::size_t at = 0, end; (end = map.find('\n', at)) != std::string::npos; at = end + 1) {
        const bool row = map.compare(at, 7, "    1  ") == 0 || map.compare(at, 7, "   65  ") == 0;
        FUZZ_ASSERT(!row || end - at <= 80, map);
    }
    bool any_problem = false;
    for (const rompack::inspect::MapBlock& block : listing.inspection.blocks) {
        any_problem = any_problem || block.problem;
    }
    FUZZ_ASSERT(!any_problem || !report.problems.empty(), map);
    FUZZ_ASSERT(rompack::inspect::text_map(listing, true, true).size() >= map.size(), map);
    if (rompack::inspect::holds_sound_image(report)) {
        FUZZ_ASSERT(!any_problem, map);
        FUZZ_ASSERT(blocks.find('g') == std::string::npos, blocks);
        const auto free = static_cast<std::size_t>(std::count(blocks.begin(), blocks.end(), '.'));
        FUZZ_ASSERT(free == static_cast<std::size_t>(report.blocks_free), blocks);
        const std::size_t last_used = blocks.find_last_of("Pz");
        FUZZ_ASSERT(last_used == std::string::npos || blocks.find('.') == std::string::npos ||
                        blocks.find('.') > last_used,
                    blocks);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    read_and_list(input);
    if (size == 0) {
        return 0;
    }
    const bool large = (data[0] & 1) != 0;
    // One buffer for every run, of which only what an earlier run wrote is
    // cleared: clearing half a megabyte each time would take most of a run
    // under the sanitizers.
    static std::vector<std::uint8_t> buffer(524288);
    static std::size_t data_written = 0;  // bytes from the start that a run wrote
    static bool small_directory = false;  // whether M048's directory region holds one
    constexpr std::size_t small_size = 262144;
    const std::span<std::uint8_t> image(buffer.data(), large ? 524288 : small_size);
    const std::size_t directory = large ? 1024 : 512;
    const auto rest = input.subspan(1);
    const std::size_t in_directory = std::min(rest.size(), directory);
    const auto data_part = rest.subspan(in_directory);
    const std::size_t copied = std::min(data_part.size(), image.size() - directory);
    if (data_written > copied) {
        std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(copied),
                  buffer.begin() + static_cast<std::ptrdiff_t>(data_written), 0);
    }
    // M048's directory lies in M049's file area.
    if (large && small_directory && copied < small_size) {
        std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(std::max(copied, small_size - 512)),
                  buffer.begin() + static_cast<std::ptrdiff_t>(small_size), 0);
    }
    small_directory = !large;
    data_written = copied;
    std::copy_n(data_part.begin(), copied, image.begin());
    std::copy_n(rest.begin(), in_directory, image.end() - static_cast<std::ptrdiff_t>(directory));
    std::fill(image.end() - static_cast<std::ptrdiff_t>(directory - in_directory), image.end(),
              0xE5);
    read_and_list(image);
    return 0;
}
