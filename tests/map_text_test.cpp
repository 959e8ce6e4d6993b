/*
 * Checks the block map of an image, drawn as text with a letter for a program's blocks and written
 * as JSON. Images are built or damaged in memory, inspect_image works out the kind, entry and
 * problem of the blocks, and text_map or write_map shows them, so the problems expected here
 * follow from the bytes. A block is 4096 bytes and a row of the map holds 64, which gives an M048
 * image one row and an M049 image two.
 */
#include "listing/map_text.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "common/error.h"
#include "common/json.h"
#include "image/build_image.h"
#include "inspect/report_text.h"
#include "listing/map_json.h"
#include "support/images.h"

namespace rompack::inspect {
namespace {

ImageListing listing_of(const Bytes& image, const std::string& path = "IMAGE.ROM") {
    // The default path turns up again in front of the problem lines expected below.
    return {path, inspect_image({image, true, image.size(), true, {}}, path, {}), {}, {}, {}};
}

Bytes image_of(const char* modus, const std::vector<std::size_t>& lengths) {
    // Programs that cannot be built end the test with an InputError instead of yielding an image.
    // Entries need not follow the order of the lengths: {4096, 100} puts the 100-byte F1.C first.
    return build_image(modus, testing::programs_of_lengths(lengths))
        .value_or_throw<InputError>()
        .bytes();
}

std::string json_map(const std::vector<MapBlock>& blocks) {
    return json::text_of([&](json::Value& value) { write_map(value, blocks); }).str();
}

std::string without_colour(const std::string& text) {
    // Removes only the sequences that set colours. Any other escape sequence would stay in the
    // text and make the comparison fail.
    return std::regex_replace(text, std::regex("\x1b\\[[0-9;]*m"), "");
}

// The map's lines after the header, without it.
std::string body(const ImageListing& listing, bool colour = false) {
    const std::string text = text_map(listing, colour, false);
    // Without a newline, find gives npos and npos + 1 is 0, so the whole text would come back.
    return text.substr(text.find('\n') + 1);
}

TEST(MapText, DrawsEachProgramsBlocksInALetterOfItsOwnWithALegendAndAKey) {
    const ImageListing listing = listing_of(testing::worked_example().bytes(), "M048GAMES.ROM");
    const std::string text = text_map(listing, false, false);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "M048GAMES.ROM: " + header_line(listing.inspection.report));
    // BIG.BAS in blocks 1 to 5, HELLO.COM in the sixth.
    EXPECT_EQ(body(listing),
              "    1  AAAAAB.. ........ ........ ........ ........ ........ ........ .......#\n"
              "  A  #1   BIG.BAS       blocks 1-5\n"
              "  B  #2   HELLO.COM     block 6\n"
              "  key: A-B a program's bytes, . free, # the directory\n");
}

TEST(MapText, ShowsZeroFillGapsFullImagesAndEveryKindInItsKey) {
    struct Row {
        const char* label;
        Bytes image;
        std::string expected;  // the lines after the header
    };
    Bytes gap = testing::worked_example().bytes();
    // The directory is the last 512 bytes, in entries of 16. Byte 13 of the second goes from 160
    // to 224, which still fits in a byte. 64 sectors of 128 bytes are 8192, so the start moves
    // from block 6 to block 8, while the program's 300 bytes stay in block 6. This one change
    // makes both problems expected below.
    gap[262144 - 512 + 16 + 13] += 64;  // HELLO.COM (entry 2) two blocks on
    const std::string free_row(8, '.');
    // Six groups of eight, blocks 9 to 56, which are free in the rows that use this.
    const std::string free_rows = " " + free_row + " " + free_row + " " + free_row + " " +
                                  free_row + " " + free_row + " " + free_row;
    // In the second row the 4096 bytes of F0.C fill block 2 exactly and it still gets block 3, all
    // zeros, drawn as b. In the third, 262144 - 4096 - 600 = 257448 bytes are 600 short of 63
    // whole blocks, so the letters run up to the directory in block 64.
    const Row rows[] = {
        // An empty program takes one block of zero fill; so does a whole block's.
        {"one program of 0 bytes", image_of("M048", {0}),
         "    1  a......." + free_rows +
             " .......#\n"
             "  a  #1   F0.C          block 1, zero fill\n"
             "  key: a its zero fill alone, . free, # the directory\n"},
        {"a whole block and its fill", image_of("M048", {4096, 100}),
         "    1  ABb....." + free_rows +
             " .......#\n"
             "  A  #1   F1.C          block 1\n"
             "  B  #2   F0.C          blocks 2-3, 1 of them zero fill\n"
             "  key: A-B a program's bytes, a-b its zero fill alone, . free, # the directory\n"},
        // The directory sits in the last program's fill: no block is free.
        {"a full image", image_of("M048", {262144 - 4096 - 600}),
         "    1  AAAAAAAA AAAAAAAA AAAAAAAA AAAAAAAA AAAAAAAA AAAAAAAA AAAAAAAA AAAAAAA#\n"
         "  A  #1   F0.C          blocks 1-63\n"
         "  key: A a program's bytes, # the directory\n"},
        {"a gap, and the problem it makes", gap,
         "    1  AAAAA--B ........ ........ ........ ........ ........ ........ .......#\n"
         // Its start, and its bytes left behind where zeros must be.
         "            ^ ^\n"
         "  A  #1   BIG.BAS       blocks 1-5\n"
         "  B  #2   HELLO.COM     block 8\n"
         "  key: A-B a program's bytes, - a gap no program takes, . free,\n"
         "       # the directory, ^ a problem is about it\n"
         "IMAGE.ROM: entry 2: starts at sector 224, where the entries before it leave sector "
         "160\n"
         "IMAGE.ROM: 300 bytes after entry 1 that must be zero are not, the first at offset "
         "0x05000\n"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(body(listing_of(row.image)), row.expected) << row.label;
    }
}

TEST(MapText, TellsNeighboursApartInRowsOf80ColumnsForAFullDirectory) {
    // 64 programs of one block each in M049: two rows, the letters A to Z
    // and then A again, so that no two neighbours share one.
    const ImageListing listing = listing_of(image_of("M049", std::vector<std::size_t>(64, 100)));
    const std::string characters = map_characters(listing.inspection.blocks);
    EXPECT_EQ(characters.substr(0, 28), "ABCDEFGHIJKLMNOPQRSTUVWXYZAB");
    // Stops at the 64 blocks of the programs, because the free blocks after them share one
    // character.
    for (std::size_t b = 1; b < 64; ++b) {
        EXPECT_NE(characters[b], characters[b - 1]) << b;
    }
    EXPECT_EQ(characters.back(), '#');
    const std::string text = text_map(listing, false, false);
    std::istringstream lines(text.substr(text.find('\n') + 1));
    std::set<std::string> programs;
    int rows = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        rows += line.starts_with("    1  ") || line.starts_with("   65  ") ? 1 : 0;
        // Picks the legend lines: two spaces, a letter, two spaces and # put the match at position
        // 3. The four characters from position 6 are the entry number and its padding, so the set
        // counts different entries.
        if (line.starts_with("  ") && line.find("  #") == 3) {
            programs.insert(line.substr(6, 4));
        }
    }
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(programs.size(), 64u);
}

TEST(MapText, ColourOnlyRepeatsTheCharacters) {
    Bytes damaged = testing::worked_example().bytes();
    // Offset 100000 lies in block 25, which starts at 24 * 4096 = 98304. The block is free, so
    // this map has a problem where no program is.
    damaged[100000] = 1;
    for (const Bytes& image :
         {testing::worked_example().bytes(), damaged, image_of("M049", {0, 4096, 9000, 100})}) {
        const ImageListing listing = listing_of(image);
        const std::string coloured = text_map(listing, true, false);
        EXPECT_NE(coloured.find("\x1b["), std::string::npos);
        // With the colour taken out, the map must equal the plain one, so nothing is told by
        // colour alone.
        EXPECT_EQ(without_colour(coloured), text_map(listing, false, false));
        EXPECT_EQ(text_map(listing, false, false).find('\x1b'), std::string::npos);
    }
}

TEST(MapText, SaysWhatIsNoImageByItsFirstLineAlone) {
    const ImageListing erased = listing_of(Bytes(262144, 0xFF), "CHIP.BIN");
    // Colour is asked for, yet the header line is expected without any escape sequence.
    EXPECT_EQ(text_map(erased, true, false),
              "CHIP.BIN: " + header_line(erased.inspection.report) + "\n");
    // A file that was not read has no header line either, so its map is empty.
    ImageListing unread{"GONE.ROM", {}, {}, Failure{"No such file or directory", 2}, {}};
    EXPECT_EQ(text_map(unread, false, false), "");
}

TEST(MapText, GivesEachBlocksKindEntryAndProblemAsJson) {
    Bytes image = testing::worked_example().bytes();
    image[100000] = 1;
    const std::string json = json_map(listing_of(image).inspection.blocks);
    // Cuts after the first closing brace, which ends the first block's object because nothing is
    // nested in it.
    EXPECT_EQ(json.substr(0, json.find('}') + 1),
              "[\n    {\"block\": 1, \"kind\": \"program\", \"entry\": 1, \"problem\": false}");
    // No program owns block 25, so its entry is null and not 0, although a problem is about it.
    EXPECT_NE(json.find("{\"block\": 25, \"kind\": \"free\", \"entry\": null, \"problem\": true}"),
              std::string::npos);
    // The closing bracket in the fragment shows that block 64 is the last one written.
    EXPECT_NE(json.find("{\"block\": 64, \"kind\": \"directory\", \"entry\": null, \"problem\": "
                        "false}\n   ]"),
              std::string::npos);
    EXPECT_EQ(json_map({}), "[]");
}

}  // namespace
}  // namespace rompack::inspect
