/*
 * Checks how the listing of an inspected image is shown as text and as JSON. read_image or
 * report_too_large makes a report, listing_of wraps it with a path, and a test may then add
 * problems, warnings, a comparison, an extraction or a failure by hand before text_listing or
 * json_listing turns the whole into a string. The comparisons and extractions are made up, so
 * their paths are only text to print. Most expectations rest on the worked example, which holds
 * BIG.BAS and HELLO.COM.
 */
#include "listing/listing_text.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/printable.h"
#include "inspect/report_text.h"
#include "listing/listing_json.h"
#include "support/images.h"

namespace rompack::inspect {
namespace {

// The listing of an image at `path` that `report` found, and nothing more.
ImageListing listing_of(std::string path, ImageReport report) {
    // Comparison, extraction and failure keep their defaults; a test that wants one assigns it
    // afterwards.
    ImageListing listing;
    listing.path = std::move(path);
    listing.inspection.report = std::move(report);
    return listing;
}

TEST(TextListing, ShowsHeaderAlignedRowsProblemsAndComparison) {
    ImageListing listing =
        listing_of("M048GAMES.ROM", read_image(testing::worked_example().bytes()));
    // The header line counts this hand-made problem too: it says "with 1 problem" where the
    // untouched image is called sound.
    listing.inspection.report.problems.push_back("entry 9: a problem");
    // 20480 is the offset of the difference, printed as 0x05000. It is sector 160 of 128 bytes,
    // where HELLO.COM starts.
    listing.inspection.comparison = Comparison{"games/list.txt",      false,        "", 20480,
                                               "entry 2 (HELLO.COM)", std::nullopt, 0,  nullptr};
    // The first number of a written file is its directory entry, counted from 1. Entry 0 marks the
    // list file, which gets its own wording and no length. HELLO.COM has 300 bytes here but 384 in
    // the table, because an entry records whole sectors: 3 * 128.
    listing.extraction = Extraction{
        {{1, "out/BIG.BAS", 20096}, {2, "out/HELLO.COM", 300}, {0, "out/M048GAMES.list", 32}},
        {"entry 3: out/X exists; not overwritten without --force"},
        {}};
    // A cluster is 128 sectors, so BIG.BAS has 1 * 128 + 29 = 157 sectors, or 157 * 128 = 20096
    // bytes. Blocks are 4096 bytes: five for BIG.BAS, one for HELLO.COM and one for the directory
    // leave 57 of 64 free.
    EXPECT_EQ(
        text_listing(listing),
        "M048GAMES.ROM: M048 image with 1 problem, 262144 bytes, CRC-32 " +
            [&] {
                // Eight hex digits and the terminating NUL.
                char crc[9];
                std::snprintf(crc, sizeof crc, "%08x", listing.inspection.report.crc32);
                return std::string(crc);
            }() +
            ", 2/32 entries used, 57/64 blocks free\n"
            "   #  name       sector    offset  clusters  remainder  length  flags\n"
            "   1  BIG.BAS         0  0x000000         1         29   20096  289\n"
            "   2  HELLO.COM     160  0x005000         0          3     384  289\n"
            "M048GAMES.ROM: entry 9: a problem\n"
            "M048GAMES.ROM: wrote out/BIG.BAS, 20096 bytes\n"
            "M048GAMES.ROM: wrote out/HELLO.COM, 300 bytes\n"
            "M048GAMES.ROM: wrote out/M048GAMES.list, the list that rebuilds this image\n"
            "M048GAMES.ROM: entry 3: out/X exists; not overwritten without --force\n"
            "M048GAMES.ROM: differs from the image of games/list.txt at offset 0x05000, in "
            "entry 2 (HELLO.COM)\n");
}

TEST(TextListing, SaysWhatAFileIsInItsFirstLine) {
    const Bytes image = testing::worked_example().bytes();
    Bytes read_back = image;
    // Keeps the image and appends 262144 bytes of 0xFF, which the listing has to call an erased
    // rest and not a fault of the image.
    read_back.resize(524288, 0xFF);
    Bytes twice = image;
    // Copies from image and not from twice itself, since a vector's own range may not be inserted
    // into it. The changed bit at 0x50000 = 262144 + 0x10000 lies in the second copy; the listing
    // gives its offset in the file, not in the copy.
    twice.insert(twice.end(), image.begin(), image.end());
    twice[0x50000] ^= 1;
    struct Case {
        const char* label;
        ImageReport report;
        std::string text;
    };
    // Ten zero bytes are called all zero although no image has that size, so this finding comes
    // before the one about size; ten bytes of 1 get the size line. Reports from report_too_large
    // show no CRC, and a size that is not known becomes "more than 8388608 bytes". The unsigned
    // literal in 1u << 31 is needed to reach 2147483648.
    const Case cases[] = {
        {"sound", read_image(image),
         "I: M048 image, sound, 262144 bytes, CRC-32 5bb11d35, 2/32 entries used, 57/64 blocks "
         "free\n"},
        {"erased", read_image(Bytes(262144, 0xFF)),
         "I: erased (every byte is 0xFF), 262144 bytes, CRC-32 b7094978\n"},
        {"all zero", read_image(Bytes(10, 0)),
         "I: all zero (every byte is 0x00), 10 bytes, CRC-32 e38a6876\n"},
        {"no image by its size", read_image(Bytes(10, 1)),
         "I: no image: size is 10 bytes, not 262144 (M048) or 524288 (M049); CRC-32 " +
             hex(read_image(Bytes(10, 1)).crc32, 8, false) + "\n"},
        {"too large to read", report_too_large(1u << 31, true),
         "I: no image: size is 2147483648 bytes, not 262144 (M048) or 524288 (M049)\n"},
        {"endless", report_too_large(0, false),
         "I: no image: size is more than 8388608 bytes, not 262144 (M048) or 524288 (M049)\n"},
        {"read back", read_image(read_back),
         "I: M048 image, sound, in the first 262144 bytes (CRC-32 5bb11d35); the rest, 262144 "
         "bytes, is erased; 2/32 entries used, 57/64 blocks free\n"},
        {"read twice, a bit off", read_image(twice),
         "I: M048 image, sound, in the first 262144 bytes (CRC-32 5bb11d35); the rest, 262144 "
         "bytes, is neither erased nor a repeat of it from offset 0x50000; 2/32 entries used, "
         "57/64 blocks free\n"
         "I: the rest is neither erased nor a repeat of the image from offset 0x50000\n"},
    };
    for (const Case& c : cases) {
        // The first line and the problems: the table's rows begin with a space.
        std::string text;
        std::istringstream lines(text_listing(listing_of("I", c.report)));
        for (std::string line; std::getline(lines, line);) {
            // getline has taken the newline off, so it is put back on the lines kept.
            text += line.starts_with(' ') ? "" : line + "\n";
        }
        EXPECT_EQ(text, c.text) << c.label;
    }
    // The literal is split because a hex escape takes in every hex digit that follows: in one
    // piece, \x01B would be read as a single escape.
    EXPECT_EQ(printable("A\x01"
                        "B\x7f.C"),
              "A\\x01B\\x7f.C");
}

TEST(TextListing, ShowsTwentyProblemsAndHowManyMoreUnlessAskedForAll) {
    // The counts lie around the limit of 20: 20 just fits, 21 leaves one over for the singular
    // wording, and 300 leaves 300 - 20 = 280 for the plural.
    for (const std::size_t count : {20, 21, 300}) {
        ImageReport report = read_image(testing::worked_example().bytes());
        for (std::size_t k = 0; k < count; ++k) {
            report.problems.push_back("problem " + std::to_string(k + 1));
        }
        ImageListing listing = listing_of("I", report);
        // The warning marks where the problems end, so the searches below can tell what stands
        // directly before it.
        listing.inspection.warnings = {"a warning"};
        const std::string text = text_listing(listing);
        const std::string all = text_listing(listing, true);
        const std::string label = std::to_string(count) + " problems";
        EXPECT_NE(text.find("I: problem 20\n"), std::string::npos) << label;
        EXPECT_EQ(text.find("I: problem 21\n"), std::string::npos) << label;
        EXPECT_NE(all.find("I: problem " + std::to_string(count) + "\nI: warning: a warning\n"),
                  std::string::npos)
            << label;
        const std::string more = count == 20 ? ""
                                 : count == 21
                                     ? "I: 1 more problem, which --all-problems shows\n"
                                     : "I: 280 more problems, which --all-problems shows\n";
        EXPECT_NE(text.find("I: problem 20\n" + more + "I: warning: a warning\n"),
                  std::string::npos)
            << label << "\n"
            << text;
        // The limit is for the text alone; the JSON has to hold the last problem at each of the
        // three counts.
        EXPECT_NE(json_listing({listing}).find("\"problem " + std::to_string(count) + "\""),
                  std::string::npos)
            << label << ": every problem in the JSON";
    }
}

TEST(JsonListing, WritesOneDocumentWithStableFields) {
    ImageListing listing = listing_of("a\"b.rom", read_image(testing::worked_example().bytes()));
    // For an identical image the offset and the entry stay out of the JSON: the comparison object
    // closes right after "identical".
    listing.inspection.comparison = Comparison{"l.txt", true, "", 0, "", std::nullopt, 0, nullptr};
    // As in the text, entry 0 is the list file. It goes under "list" and not into "extracted".
    listing.extraction =
        Extraction{{{1, "o/BIG.BAS", 20096}, {0, "o/a.list", 30}}, {}, {"cannot write o/X: E"}};
    const std::string json = json_listing({listing});
    // Searching for fragments lets fields be added between them without breaking the test, while
    // names, order and spacing inside a fragment are fixed.
    for (const char* field :
         {"\"path\": \"a\\\"b.rom\"", "\"size\": 262144", "\"mode\": \"M048\"",
          "\"entries_used\": 2", "\"entries_total\": 32", "\"blocks_free\": 57",
          "\"blocks_total\": 64",
          "{\"index\": 1, \"name\": \"BIG.BAS\", \"start_sector\": 0, \"offset\": 0, "
          "\"num_cluster\": 1, \"num_remainder\": 29, \"length\": 20096, \"flags\": {\"byte2\": "
          "true, \"byte8\": true, \"byte9\": true}}",
          "\"problems\": []", "\"comparison\": {\"list\": \"l.txt\", \"identical\": true}",
          "\"extracted\": [{\"entry\": 1, \"path\": \"o/BIG.BAS\", \"length\": 20096}], "
          "\"list\": \"o/a.list\", \"failures\": [\"cannot write o/X: E\"]"}) {
        EXPECT_NE(json.find(field), std::string::npos) << field << " not in\n" << json;
    }
    EXPECT_EQ(json.front(), '[');
    // No listings at all still give a valid document, an empty array.
    EXPECT_EQ(json_listing({}), "[]\n");
    // What a file of no mode does not have is null, not 0.
    const ImageListing bad = listing_of("x", read_image(Bytes(3, 1)));
    // The three bytes were read, so size and CRC are filled in, while the mode and the counts that
    // depend on it are null.
    EXPECT_NE(json_listing({bad}).find(
                  "\"kind\": \"no_image\", \"size\": 3, \"mode\": null, \"crc32\": \"" +
                  hex(bad.inspection.report.crc32, 8, false) +
                  "\", \"read_back\": null, \"entries_used\": null, \"entries_total\": null, "
                  "\"blocks_free\": null, \"blocks_total\": null"),
              std::string::npos)
        << json_listing({bad});
    // With no known size, the size and the CRC are null as well.
    const ImageListing endless = listing_of("p", report_too_large(0, false));
    EXPECT_NE(json_listing({endless}).find("\"size\": null, \"mode\": null, \"crc32\": null"),
              std::string::npos);
    Bytes read_back = testing::worked_example().bytes();
    read_back.resize(524288, 0xFF);
    const ImageListing back = listing_of("r", read_image(read_back));
    // Two CRCs appear. The outer one is the report's own; the one in read_back covers the first
    // 262144 bytes, so it equals the 5bb11d35 of the worked example by itself. "departs" is null
    // because the rest is erased, with no second copy that could differ.
    EXPECT_NE(
        json_listing({back}).find("\"kind\": \"image\", \"size\": 524288, \"mode\": \"M048\", "
                                  "\"crc32\": \"" +
                                  hex(back.inspection.report.crc32, 8, false) +
                                  "\", \"read_back\": {\"image_size\": 262144, \"crc32\": "
                                  "\"5bb11d35\", \"rest\": \"erased\", \"departs\": null, "
                                  "\"offset\": 0, \"swapped\": false}, "
                                  "\"entries_used\": 2"),
        std::string::npos)
        << json_listing({back});
    // A file that could not be read has a path and an error and no other field, so its empty
    // report cannot pass for a size or counts of 0.
    ImageListing unreadable = listing_of("gone.rom", {});
    unreadable.failure = Failure{"No such file or directory"};
    EXPECT_EQ(json_listing({unreadable}),
              "[\n  {\"path\": \"gone.rom\", \"error\": \"No such file or directory\"}\n]\n");
}

}  // namespace
}  // namespace rompack::inspect
