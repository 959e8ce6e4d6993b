/*
 * Feeds small hand-written Intel HEX and S-record texts to format_of and decode. The tests follow
 * a file's way through the reader: first telling its format, then decoding it to bytes and gaps,
 * then refusing it with a message that names the line at fault. Each row carries its own text and
 * expected result, and its checksums are worked out by hand, so changing a digit of a record means
 * changing its checksum as well.
 */
#include "formats/records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rompack::formats {
namespace {

// Returns a view and copies nothing, so the string has to outlive the span. The callers pass
// strings that live through the whole call.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Folds success and failure into one string, so a text that should be refused but decodes shows
// its bytes in the failed comparison. The default bound of 1 << 20 is the 1048576 bytes named in
// the message of the row past the bound.
std::string decoded_text(const std::string& text, Format format, std::uint64_t most = 1 << 20) {
    const Expected<Decoded> decoded = decode(bytes_of(text), format, most);
    if (!decoded) {
        return "failure: " + decoded.failure().message;
    }
    return std::string(decoded->bytes.begin(), decoded->bytes.end());
}

TEST(Records, AreToldByTheirFirstRecordWhoseChecksumHolds) {
    struct Row {
        const char* label;
        std::string bytes;
        Format format;
    };
    // An Intel HEX checksum brings the sum of the record's bytes to zero: 01 + 00 + 00 + 00 + 41
    // is 0x42, which gives 0xBE. An S-record's is the complement of the sum: 04 + 00 + 00 + 41 is
    // 0x45, which gives 0xBA.
    const Row rows[] = {
        {"Intel HEX", ":0100000041BE\n:00000001FF\n", Format::intel_hex},
        {"after blank lines, in small letters", "\r\n\n:0100000041be\r\n", Format::intel_hex},
        {"S-records", "S104000041BA\n", Format::s_records},
        {"S-records from their header", "S00600004844521B\n", Format::s_records},
        // A checksum that does not hold, or what only looks like a record,
        // is taken for the bytes they are.
        {"a checksum that does not hold", ":0100000041BF\n", Format::binary},
        {"a colon and text", ":hello\n", Format::binary},
        {"S and a word", "SAVE THIS\n", Format::binary},
        {"an image's bytes", std::string("\x00\x42\xC9G   ", 8), Format::binary},
        {"nothing", "", Format::binary},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(format_of(bytes_of(row.bytes)), row.format) << row.label;
    }
}

TEST(Records, GiveTheBytesTheyDescribeAndErasedWhereNoneIs) {
    struct Row {
        const char* label;
        std::string text;
        Format format;
        std::string bytes;
        std::vector<Range> gaps;
    };
    // Gaps exclude their end: with A at 0 and D at 3, the gap is {1, 3}. That expected text is
    // split before D because \xFFD would be read as a single escape. In the extended addresses,
    // the segment replaces the linear base and is not added to it: 0x2000 shifted by 4 is 0x20000,
    // so B lies at 0x20001. The S5 record counts 3, the data records without the header, and the
    // row with it shows that S-records may stop without an end record.
    const Row rows[] = {
        {"two records",
         ":0200000041427B\n:0100020043BA\n:00000001FF\n",
         Format::intel_hex,
         "ABC",
         {}},
        {"a gap",
         ":0100000041BE\n:0100030044B8\n:00000001FF\n",
         Format::intel_hex,
         "A\xFF\xFF"
         "D",
         {{1, 3}}},
        // The upper bits from an extended linear address (04), then an
        // extended segment address (02, shifted by 4).
        {"extended addresses",
         ":020000040001F9\n:0100000041BE\n:020000022000DC\n:0100010042BC\n:00000001FF\n",
         Format::intel_hex,
         std::string(0x10000, '\xFF') + "A" + std::string(0x10000, '\xFF') + "B",
         {{0, 0x10000}, {0x10001, 0x20001}}},
        // A record's data goes on past 0xFFFF, but in a segment, where it
        // wraps to the segment's start.
        {"a record across 0xFFFF",
         ":02FFFF0041427D\n:00000001FF\n",
         Format::intel_hex,
         std::string(0xFFFF, '\xFF') + "AB",
         {{0, 0xFFFF}}},
        {"a record across the end of a segment",
         ":020000020000FC\n:02FFFF0041427D\n:00000001FF\n",
         Format::intel_hex,
         "B" + std::string(0xFFFE, '\xFF') + "A",
         {{1, 0xFFFF}}},
        {"start addresses and lines in CR LF",
         ":0400000300001234B3\r\n:0400000500001234B1\r\n:0100000041BE\r\n:00000001FF\r\n",
         Format::intel_hex,
         "A",
         {}},
        {"S1, S2 and S3, a header and a count",
         "S00600004844521B\nS104000041BA\nS20500000142B7\nS3060000000243B4\nS5030003F9\n",
         Format::s_records,
         "ABC",
         {}},
        {"S-records that end", "S104000041BA\nS9030000FC\n", Format::s_records, "A", {}},
    };
    for (const Row& row : rows) {
        const Expected<Decoded> decoded = decode(bytes_of(row.text), row.format, 1 << 20);
        // Stops here on a failure, since the lines below read through decoded.
        ASSERT_TRUE(decoded) << row.label << ": " << decoded.failure().message;
        EXPECT_EQ(std::string(decoded->bytes.begin(), decoded->bytes.end()), row.bytes)
            << row.label;
        EXPECT_EQ(decoded->gaps, row.gaps) << row.label;
    }
}

TEST(Records, AreRefusedByTheLineThatBreaksTheFormat) {
    struct Row {
        const char* label;
        std::string text;
        Format format;
        const char* failure;
    };
    const Row rows[] = {
        {"a checksum", ":0100000041BE\n:0100010042BB\n:00000001FF\n", Format::intel_hex,
         "line 2: checksum 0xBB, where the record's bytes give 0xBC"},
        {"a count", ":0100000041BE\n:02000100424F\n:00000001FF\n", Format::intel_hex,
         "line 2: the record says it holds 2 bytes of data, but holds 1"},
        {"a type", ":0100000041BE\n:00000006FA\n", Format::intel_hex,
         "line 2: record type 0x06 is none of Intel HEX's (00 to 05)"},
        {"a type's length", ":0100000041BE\n:0300000400000AEF\n", Format::intel_hex,
         "line 2: a record of type 04 holds 3 bytes of data, where it takes 2"},
        {"a line that is no record", ":0100000041BE\nhello\n", Format::intel_hex,
         "line 2: not an Intel HEX record: it does not begin with ':'"},
        {"digits that are not hexadecimal", ":0100000041BE\n:01000100G1BD\n", Format::intel_hex,
         "line 2: not an Intel HEX record: after ':' come characters that are not pairs of "
         "hexadecimal digits"},
        {"an overlap", ":0200000041427B\n:0100010043BB\n:00000001FF\n", Format::intel_hex,
         "line 2: the byte at 0x00001 was given by line 1 already"},
        {"past the bound", ":020000040010EA\n:0100000041BE\n:00000001FF\n", Format::intel_hex,
         "line 2: address 0x100000 lies past 1048576 bytes, the most that romdir reads"},
        {"no end", ":0100000041BE\n\n", Format::intel_hex,
         "line 2: the file ends without an end-of-file record (type 01)"},
        {"a record after the end", ":00000001FF\n:0100000041BE\n", Format::intel_hex,
         "line 2: a record after the end-of-file record of line 1"},
        {"an S-record's checksum", "S104000041BB\n", Format::s_records,
         "line 1: checksum 0xBB, where the record's bytes give 0xBA"},
        {"S4", "S104000041BA\nS404000041BA\n", Format::s_records,
         "line 2: S4 is no type of S-record"},
        {"a count that lost a record", "S104000041BA\nS5030002FA\n", Format::s_records,
         "line 2: S5 counts 2 records of data, where 1 came before it"},
        {"an S-record's length", "S105000041BA\n", Format::s_records,
         "line 1: the record says 5 bytes follow its count, but 4 do"},
        {"too short for its address", "S3030000FC\n", Format::s_records,
         "line 1: an S3 record of 3 bytes after its count, too short for its address and checksum"},
        {"after the end", "S9030000FC\nS104000041BA\n", Format::s_records,
         "line 2: a record after the end record of line 1"},
    };
    for (const Row& row : rows) {
        // The whole message is compared, so rewording one in the decoder means changing its row
        // here.
        EXPECT_EQ(decoded_text(row.text, row.format), std::string("failure: ") + row.failure)
            << row.label;
    }
}

}  // namespace
}  // namespace rompack::formats
