/*
 * Checks the two renderings of an inspected image, as text for reading and as JSON for programs.
 * Each test fills an ImageListing by hand: a report from read_image or report_too_large, and where
 * needed a comparison, an extraction or a failure set directly, so nothing is written to disk. The
 * same listing data then has to appear in a fixed order of text lines or as fixed JSON fields.
 */
#include "inspect/listing.h"

#include <gtest/gtest.h>

#include "support/images.h"

namespace rompack::inspect {
namespace {

// The listing of an image at `path` that `report` found, and nothing more.
ImageListing listing_of(std::string path, ImageReport report) {
    ImageListing listing;
    listing.path = std::move(path);
    listing.inspection.report = std::move(report);
    return listing;
}

TEST(TextListing, ShowsHeaderAlignedRowsProblemsAndComparison) {
    ImageListing listing =
        listing_of("M048GAMES.ROM", read_image(testing::worked_example().bytes()));
    listing.inspection.report.problems.push_back("entry 9: a problem");
    // The lists behind one another are written files, refusals and failures. Among the written
    // files, number 0 stands for the list itself: it is shown last, and with a note in place of
    // its size.
    listing.inspection.comparison =
        Comparison{"games/list.txt", false, "", 20480, "entry 2 (HELLO.COM)", nullptr};
    listing.extraction = Extraction{
        {{1, "out/BIG.BAS", 20096}, {2, "out/HELLO.COM", 300}, {0, "out/M048GAMES.list", 32}},
        {"entry 3: out/X exists; not overwritten without --force"},
        {}};
    // A sector is 128 bytes and a cluster 128 sectors, so BIG.BAS has (1 * 128 + 29) * 128 = 20096
    // bytes, and sector 160 lies at 160 * 128 = 0x5000. HELLO.COM shows 384 in the table, three
    // whole sectors, although 300 bytes were written. Problems come first, then the extraction,
    // and the comparison closes the text.
    EXPECT_EQ(
        text_listing(listing),
        "M048GAMES.ROM: mode M048, 262144 bytes, CRC-32 " +
            [&] {
                // Eight hex digits and the closing NUL.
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

TEST(TextListing, ShowsAnImageWithoutAModeAndUnprintableNames) {
    // Ten bytes fit neither mode, yet they were read, so the header still has a checksum.
    const ImageListing bad = listing_of("short.rom", read_image(Bytes(10, 0)));
    EXPECT_EQ(text_listing(bad),
              "short.rom: 10 bytes, no mode, CRC-32 e38a6876\n"
              "short.rom: size is 10 bytes, not 262144 (M048) or 524288 (M049)\n");
    // A file that is too large gets no checksum in its header. The second argument tells whether
    // the size is known. The literal is unsigned because 2^31 does not fit a 32-bit int.
    const ImageListing large = listing_of("big.rom", report_too_large(1u << 31, true));
    EXPECT_EQ(text_listing(large),
              "big.rom: 2147483648 bytes, no mode\n"
              "big.rom: size is 2147483648 bytes, not 262144 (M048) or 524288 (M049)\n");
    // With an unknown size the text can only say "more than 524288 bytes", the size of the larger
    // mode.
    const ImageListing endless = listing_of("/dev/zero", report_too_large(0, false));
    EXPECT_EQ(text_listing(endless),
              "/dev/zero: more than 524288 bytes, no mode\n"
              "/dev/zero: size is more than 524288 bytes, not 262144 (M048) or 524288 (M049)\n");
    EXPECT_EQ(printable("A\x01"
                        "B\x7f.C"),
              "A\\x01B\\x7f.C");
}

TEST(JsonListing, WritesOneDocumentWithStableFields) {
    ImageListing listing = listing_of("a\"b.rom", read_image(testing::worked_example().bytes()));
    listing.inspection.comparison = Comparison{"l.txt", true, "", 0, "", nullptr};
    // Number 0 must end up under "list" and not among the "extracted" entries.
    listing.extraction =
        Extraction{{{1, "o/BIG.BAS", 20096}, {0, "o/a.list", 30}}, {}, {"cannot write o/X: E"}};
    const std::string json = json_listing({listing});
    // Fields are searched for one by one, so the layout between them may change. The closing brace
    // after "identical": true is part of the text searched for: an equal image must carry no
    // offset or entry.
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
    // No image still gives a valid document, an empty array.
    EXPECT_EQ(json_listing({}), "[]\n");
    const ImageListing bad = listing_of("x", read_image(Bytes(3, 0)));
    EXPECT_NE(json_listing({bad}).find("\"mode\": null"), std::string::npos);
    const ImageListing endless = listing_of("p", report_too_large(0, false));
    // What is unknown is written as null, so the keys stay present for a reader of the JSON.
    EXPECT_NE(json_listing({endless}).find("\"size\": null, \"mode\": null, \"crc32\": null"),
              std::string::npos);
    // A file that could not be read has only a path and an error; the fields of the empty report
    // must not appear.
    ImageListing unreadable = listing_of("gone.rom", {});
    unreadable.failure = Failure{"No such file or directory"};
    EXPECT_EQ(json_listing({unreadable}),
              "[\n  {\"path\": \"gone.rom\", \"error\": \"No such file or directory\"}\n]\n");
}

TEST(JsonString, EscapesWhatJsonCannotHoldAsItIs) {
    EXPECT_EQ(json_string("plain"), "\"plain\"");
    EXPECT_EQ(json_string("q\"b\\"), "\"q\\\"b\\\\\"");
    EXPECT_EQ(json_string("\n\x01\x7f"), "\"\\u000a\\u0001\\u007f\"");
    EXPECT_EQ(json_string("J\xc3\xb6rg"), "\"J\xc3\xb6rg\"");
    // Output must be valid UTF-8 even when a name is not. Each bad byte becomes one U+FFFD, so the
    // two bytes of a cut-off sequence give two.
    EXPECT_EQ(json_string("J\xf6rg"), "\"J\xef\xbf\xbdrg\"");
    EXPECT_EQ(json_string("\xe2\x82"), "\"\xef\xbf\xbd\xef\xbf\xbd\"");
}

}  // namespace
}  // namespace rompack::inspect
