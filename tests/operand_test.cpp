/*
 * Saves the image of each valid test job to a file in eight shapes and checks that inspect_file
 * finds the same image, programs and rebuild plan in each. What a shape should report stands in
 * its table row, while the expected programs come from read_image on the untouched image. The plan
 * of the first shape is proved by a full rebuild and then kept, and later shapes are only compared
 * with it, so the shape as written has to stay first in the table. A failed ASSERT leaves the
 * whole test, and with it the jobs that remain.
 */
#include "inspect/operand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "common/printable.h"
#include "inspect/extract.h"
#include "support/images.h"
#include "support/rebuilt.h"
#include "support/temp_dir.h"

namespace rompack::inspect {
namespace {

using testing::as_records;
using testing::joined;
using testing::swapped;

TEST(Operand, ReadsEveryImageRompackWritesInEachShapeAProgrammerGivesBack) {
    // Each image, as a larger chip holds it, after erased bytes, read
    // twice, with its pairs swapped, and saved as records: read as that
    // image, its programs those of the image, and rebuilt byte for byte
    // from what --extract would write of it.
    const testing::TempDir dir;
    for (const testing::Job& job : testing::valid_jobs()) {
        const BuiltImage built = build_image(job.modus, testing::programs_of_lengths(job.lengths))
                                     .value_or_throw<InputError>();
        const Bytes image = built.bytes();
        // As long as the image, so a joined shape has twice its size, and an image put after these
        // bytes starts at image.size(), the offset its row expects.
        const Bytes erased(image.size(), 0xFF);
        const std::string hex_text = as_records(image, true);
        const std::string s_text = as_records(image, false);
        struct Shape {
            const char* label;
            Bytes bytes;
            std::uint64_t offset;
            bool swapped;
            bool read_back;
            // Has a default so that the raw rows can leave it out. The two text formats set it:
            // they expect a source in the report and no read_back.
            bool records = false;
        };
        const Shape shapes[] = {
            {"as written", image, 0, false, false},
            {"in a larger chip", joined(image, erased), 0, false, true},
            {"after erased bytes", joined(erased, image), image.size(), false, true},
            {"read twice", joined(image, image), 0, false, true},
            {"swapped", swapped(image), 0, true, true},
            {"swapped in a larger chip", swapped(joined(image, erased)), 0, true, true},
            {"Intel HEX", Bytes(hex_text.begin(), hex_text.end()), 0, false, false, true},
            {"S-records", Bytes(s_text.begin(), s_text.end()), 0, false, false, true},
        };
        const std::vector<ProgramEntry> programs = read_image(image).programs;
        std::optional<Rebuild> first;  // of the image as written
        for (const Shape& shape : shapes) {
            const std::string label = std::string(job.label) + ", " + shape.label;
            dir.write("READ.BIN", std::string(shape.bytes.begin(), shape.bytes.end()));
            InspectRequest request;
            request.folder = (dir.path() / "out").string();
            const Expected<Inspected> read =
                inspect_file((dir.path() / "READ.BIN").string(), request);
            ASSERT_TRUE(read) << label << ": " << read.failure().message;
            const ImageReport& report = read->inspection.report;
            // What follows << is evaluated only when the check fails, so front() is not called on
            // the empty list of problems of a sound image.
            ASSERT_TRUE(holds_sound_image(report)) << label << ": " << report.problems.front();
            ASSERT_EQ(report.read_back.has_value(), shape.read_back) << label;
            if (report.read_back) {
                EXPECT_EQ(report.read_back->offset, shape.offset) << label;
                EXPECT_EQ(report.read_back->swapped, shape.swapped) << label;
            }
            EXPECT_EQ(report.source.has_value(), shape.records) << label;
            const std::span<const std::uint8_t> part = image_part(report, read->bytes);
            // With both ends given, std::equal compares the lengths too: a part that is cut short
            // or runs on into the erased rest fails here.
            ASSERT_TRUE(std::equal(part.begin(), part.end(), image.begin(), image.end())) << label;
            // Has to stop the test on a mismatch, because the loop below indexes report.programs
            // by the count of the expected programs.
            ASSERT_EQ(report.programs.size(), programs.size()) << label;
            for (std::size_t k = 0; k < programs.size(); ++k) {
                EXPECT_EQ(report.programs[k].name, programs[k].name) << label;
                EXPECT_EQ(report.programs[k].start_sector, programs[k].start_sector) << label;
            }
            ASSERT_TRUE(read->inspection.plan) << label;
            const Rebuild& rebuild = read->inspection.plan->rebuild;
            if (!first) {
                // rompack writes the image again from it, byte for byte.
                EXPECT_EQ(testing::check_rebuild(report, part, rebuild,
                                                 testing::free_blocks_as_read(built, job.modus),
                                                 (dir.path() / "rebuilt").string()),
                          "")
                    << label;
                // A copy, since rebuild refers into read, which is destroyed at the end of this
                // pass of the loop.
                first = rebuild;
            } else {
                // The same rebuild, whatever the shape it was read from.
                EXPECT_EQ(rebuild.lengths, first->lengths) << label;
                EXPECT_EQ(rebuild.folders, first->folders) << label;
                // Compared from the first line break on, which leaves out the line naming the
                // image and keeps the programs in their order. A list without a line break makes
                // substr throw, so it cannot pass unnoticed.
                EXPECT_EQ(rebuild.list_text.substr(rebuild.list_text.find('\n')),
                          first->list_text.substr(first->list_text.find('\n')))
                    << label;
            }
        }
    }
}

}  // namespace
}  // namespace rompack::inspect
