/*
 * Builds pairs of ROM images in memory from short program descriptions and checks which
 * differences diff_images finds between them. image_of turns a description into image bytes,
 * side_of reads those bytes back into the report that a comparison needs, and changes_of flattens
 * the result into strings, so that a failing row prints as text. One table drives the test, and
 * its expected strings also pin the placement that build_image chooses.
 */
#include "diff/diff.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/error.h"
#include "image/build_image.h"
#include "support/temp_dir.h"

namespace rompack::inspect {
namespace {

// An image of the programs (name, length and the seed of its bytes), in the
// list's order.
struct Program {
    const char* name;
    std::size_t length;
    // Changing the seed alone alters a program's bytes at the same length, which is how a row asks
    // for a plain "changed".
    unsigned seed;
};

Bytes image_of(const std::vector<Program>& programs) {
    std::vector<FileContent> files;
    for (const Program& program : programs) {
        const std::string bytes = testing::pattern_bytes(program.length, program.seed);
        files.push_back({program.name, Bytes(bytes.begin(), bytes.end()), unplaced_sector});
    }
    return build_image("M048", std::move(files)).value_or_throw<InputError>().bytes();
}

DiffSide side_of(const std::string& path, const Bytes& bytes) {
    DiffSide side;
    side.path = path;
    side.report = read_image(bytes);
    side.bytes = bytes;
    return side;
}

// "moved HELLO.COM 2>3 @64>64": each change in a word, as compact as a row.
std::vector<std::string> changes_of(const ImageDiff& diff) {
    std::vector<std::string> said;
    for (const EntryChange& change : diff.changes) {
        // A side that lacks the program shows entry 0 and sector 0. Sector 0 is also a real place,
        // so the entry, counted from 1, tells the two apart: "added C.BIN 0>1 @0>0" does land at
        // sector 0.
        said.push_back(std::string(change_word(change.kind)) + " " + change.name + " " +
                       std::to_string(change.old_entry) + ">" + std::to_string(change.new_entry) +
                       " @" + std::to_string(change.old_sector) + ">" +
                       std::to_string(change.new_sector));
    }
    return said;
}

TEST(DiffImages, SaysWhatWasAddedRemovedChangedAndMovedByNameAndPlace) {
    // A block is 32 sectors: a program of block - 1 bytes puts the next one at sector 32, one of 2
    // * block - 1 bytes at sector 64.
    constexpr std::size_t block = 4096;
    const Program b{"B.COM", 100, 2};
    struct Row {
        const char* label;
        std::vector<Program> old_programs;
        std::vector<Program> new_programs;
        std::vector<std::string> changes;
    };
    const Row rows[] = {
        {"the same", {{"A.COM", 300, 1}, b}, {{"A.COM", 300, 1}, b}, {}},
        // B keeps its sector, 64, but is entry 3 now: moved all the same.
        {"another entry at the same sector",
         {{"A.BIN", 2 * block - 1, 1}, b},
         {{"C.BIN", block - 96, 3}, {"D.BIN", block - 96, 4}, b},
         {"added C.BIN 0>1 @0>0", "added D.BIN 0>2 @0>32", "moved B.COM 2>3 @64>64",
          "removed A.BIN 1>0 @0>0"}},
        {"another sector, the same entry",
         {{"A.BIN", block - 1, 1}, b},
         {{"A.BIN", block - 1, 5}, b},
         {"changed A.BIN 1>1 @0>0"}},
        {"the same entry, another sector",
         {{"A.BIN", block - 1, 1}, b},
         {{"E.BIN", 2 * block - 1, 6}, b},
         {"added E.BIN 0>1 @0>0", "moved B.COM 2>2 @32>64", "removed A.BIN 1>0 @0>0"}},
        // Of two of one name, the first is matched with the first (the
        // longer, placed first).
        {"twins",
         {{"T.COM", 200, 7}, {"T.COM", 300, 8}},
         {{"T.COM", 200, 7}, {"T.COM", 300, 9}},
         {"changed T.COM 1>1 @0>0"}},
    };
    for (const Row& row : rows) {
        const Bytes old_bytes = image_of(row.old_programs);
        const Bytes new_bytes = image_of(row.new_programs);
        const DiffSide old_image = side_of("OLD.ROM", old_bytes);
        const DiffSide new_image = side_of("NEW.ROM", new_bytes);
        ASSERT_TRUE(old_image.sound() && new_image.sound()) << row.label;
        const ImageDiff diff = diff_images(old_image, new_image);
        EXPECT_EQ(changes_of(diff), row.changes) << row.label;
        // same() speaks for the whole image, so it is held against the raw bytes as well as the
        // list of changes.
        EXPECT_EQ(diff.same(), row.changes.empty() && old_bytes == new_bytes) << row.label;
    }
}

}  // namespace
}  // namespace rompack::inspect
