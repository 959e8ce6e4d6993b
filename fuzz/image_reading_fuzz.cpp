// Image reading: romdir's listing and checking of any bytes. The input is read
// twice: as it is (almost always a wrong size), and laid into an image of the
// mode its first byte chooses, the next bytes as the directory region and the
// rest from the image's start, so the fuzzer reaches the directory checks.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "inspect/image_check.h"
#include "inspect/listing.h"

namespace {

void read_and_list(std::span<const std::uint8_t> image) {
    rompack::inspect::ImageListing listing{"image.rom", rompack::inspect::read_image(image),
                                           std::nullopt, std::nullopt, ""};
    for (const std::string& problem : listing.report.problems) {
        FUZZ_ASSERT(!problem.empty() && problem.find('\n') == std::string::npos, problem);
    }
    const bool sized = image.size() == 262144 || image.size() == 524288;
    FUZZ_ASSERT(sized || listing.report.problems.size() == 1, "a wrong size is one problem");
    FUZZ_ASSERT(listing.report.blocks_free >= 0 &&
                    listing.report.blocks_free <= listing.report.blocks_total,
                "free blocks");
    const std::string text = rompack::inspect::text_listing(listing);
    FUZZ_ASSERT(!text.empty() && text.back() == '\n', "text listing");
    const std::string json = rompack::inspect::json_listing({listing});
    FUZZ_ASSERT(json.front() == '[', "json listing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    read_and_list(input);
    if (size == 0) {
        return 0;
    }
    const bool large = (data[0] & 1) != 0;
    // One buffer for every run: allocating half a megabyte each time would
    // take most of the run under the sanitizers.
    static std::vector<std::uint8_t> buffer(524288);
    const std::span<std::uint8_t> image(buffer.data(), large ? 524288 : 262144);
    std::fill(image.begin(), image.end(), 0);
    const std::size_t directory = large ? 1024 : 512;
    const auto rest = input.subspan(1);
    const std::size_t in_directory = std::min(rest.size(), directory);
    std::copy_n(rest.begin(), in_directory, image.end() - static_cast<std::ptrdiff_t>(directory));
    std::fill(image.end() - static_cast<std::ptrdiff_t>(directory - in_directory), image.end(),
              0xE5);
    const auto data_part = rest.subspan(in_directory);
    std::copy_n(data_part.begin(), std::min(data_part.size(), image.size() - directory),
                image.begin());
    read_and_list(image);
    return 0;
}
