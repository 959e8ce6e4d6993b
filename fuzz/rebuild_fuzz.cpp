// Extract and rebuild: romdir's plan for writing an image again. The input
// is a job (the mode, and for each program its length near a boundary, the
// zeros it ends in and a seed for its bytes) that rompack's steps build, and
// then a few bytes changed anywhere in the image; programs may tie in their
// lengths and be twins in their names. Whenever a list is planned, rompack
// must write the same image from it, with the free blocks romdir counts; an
// image of a job left as it was must always get a list, from the lengths
// romdir reads (none longer than the job's) and from the job's own.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/error.h"
#include "fuzz_support.h"
#include "image/build_image.h"
#include "inspect/image_check.h"
#include "inspect/rebuild.h"
#include "platform/web/virtual_files.h"
#include "support/error_message.h"
#include "support/rebuilt.h"

namespace {

using rompack::Bytes;
using rompack::FileContent;

// The next byte of the input, 0 past its end.
struct Reader {
    std::span<const std::uint8_t> input;
    std::size_t at = 0;
    std::uint8_t next() { return at < input.size() ? input[at++] : 0; }
};

std::vector<FileContent> programs_of(Reader& reader, std::size_t most) {
    static constexpr std::size_t bases[] = {0, 128, 4096, 8192, 16384, 20480, 32768, 65536};
    static constexpr int nudges[] = {-129, -128, -127, -1, 0, 1, 127, 128, 129};
    const std::size_t count = 1 + reader.next() % most;
    std::vector<FileContent> programs;
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint8_t shape = reader.next();
        const long nudged =
            static_cast<long>(bases[shape & 7]) + nudges[(shape >> 3) % 9] + (shape >> 7) * 4096;
        // A kin byte: an earlier program's length (a tie of remainders) or
        // name (twins, as a list gives them from two folders), or both.
        const std::uint8_t kin = reader.next();
        const FileContent* earlier = k > 0 ? &programs[(kin >> 3) % k] : nullptr;
        Bytes content(earlier != nullptr && (kin & 1) != 0
                          ? earlier->content.size()
                          : static_cast<std::size_t>(std::max(nudged, 0L)));
        fill_bytes(content, reader.next());
        const std::size_t zeros = reader.next();
        const std::size_t cleared = zeros == 255 ? content.size() : std::min(zeros, content.size());
        std::fill(content.end() - static_cast<std::ptrdiff_t>(cleared), content.end(), 0);
        // Each name its own, in the shapes the rules allow: an extension of
        // three, of none, an empty one, a dot inside the stem, with an
        // extension or with an empty one; or a twin's.
        const std::string number = std::to_string(k);
        static constexpr const char* shapes[] = {"P%.BIN", "R%",   "P%.", ".P%",
                                                 "P.%.C",  "P.%.", "%"};
        std::string name = shapes[reader.next() % std::size(shapes)];
        name.replace(name.find('%'), 1, number);
        if (earlier != nullptr && (kin & 2) != 0) {
            name = earlier->filename;
            if ((kin & 4) != 0) {
                std::transform(name.begin(), name.end(), name.begin(), [](char c) {
                    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
                });
            }
        }
        programs.push_back({std::move(name), std::move(content), -1});
    }
    return programs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The extracted files go into the page's files in memory, for rompack's
    // own reader.
    // Empty before and after: a run that leaves files in memory looks like
    // a leak to libFuzzer, which then runs it again to find one.
    rompack::virtual_files::clear();
    struct ClearedAfter {
        ~ClearedAfter() { rompack::virtual_files::clear(); }
    } cleared_after;
    Reader reader{{data, size}};
    const bool large = (reader.next() & 1) != 0;
    const char* modus = large ? "M049" : "M048";
    rompack::BuiltImage built;
    try {
        built = rompack::build_image(modus, programs_of(reader, large ? 64 : 32))
                    .value_or_throw<rompack::InputError>();
    } catch (const rompack::InputError&) {
        return 0;  // too large for the mode
    }
    Bytes image = built.bytes();
    bool changed = false;
    while (reader.at + 4 <= size) {
        std::size_t offset = 0;
        for (int k = 0; k < 3; ++k) {
            offset = offset << 8 | reader.next();
        }
        offset %= image.size();
        const std::uint8_t value = reader.next();
        changed = changed || image[offset] != value;
        image[offset] = value;
    }
    rompack::inspect::ImageReport report = rompack::inspect::read_image(image);
    if (!changed) {
        // With the job's own lengths, as romdir --compare has them for an
        // identical image, and the free blocks the job's report gives.
        std::vector<std::uint64_t> true_lengths;
        for (const FileContent& program : built.placed) {
            true_lengths.push_back(program.content.size());
        }
        rompack::inspect::ImageReport as_listed = report;
        as_listed.blocks_free = built.free_blocks;
        const rompack::inspect::Rebuild rebuild = rompack::inspect::plan_rebuild(
            as_listed, image, std::string(modus) + "JOB.ROM", &true_lengths);
        FUZZ_ASSERT(!rebuild.list_text.empty(),
                    "the job's own lengths: " + rompack::testing::text_of(rebuild.failure));
        const std::string broken =
            rompack::testing::check_rebuild(as_listed, image, rebuild, built.free_blocks, "out");
        FUZZ_ASSERT(broken.empty(), broken);
        // From the image alone, no program comes back longer than it went in.
        const std::string longer = rompack::testing::longer_than_it_went_in(
            rompack::inspect::plan_rebuild(report, image, std::string(modus) + "JOB.ROM"), built,
            modus);
        FUZZ_ASSERT(longer.empty(), longer);
    }
    const rompack::inspect::Rebuild rebuild =
        rompack::inspect::plan_rebuild(report, image, std::string(modus) + "JOB.ROM");
    FUZZ_ASSERT(rebuild.lengths.size() == report.programs.size(), "a length for each program");
    if (rebuild.list_text.empty()) {
        FUZZ_ASSERT(changed, "an image of rompack's with no list: " +
                                 rompack::testing::text_of(rebuild.failure));
        FUZZ_ASSERT(rompack::testing::text_of(rebuild.failure).rfind("cannot be rebuilt: ", 0) == 0,
                    rompack::testing::text_of(rebuild.failure));
        return 0;
    }
    const std::string broken =
        rompack::testing::check_rebuild(report, image, rebuild, report.blocks_free, "out");
    FUZZ_ASSERT(broken.empty(), broken);
    return 0;
}
