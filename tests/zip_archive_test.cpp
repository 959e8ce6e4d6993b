/*
 * Checks the bytes of archives built by stored_zip, which keeps each file uncompressed. Two tests
 * read header fields with number_at, one at offsets worked out by hand, the other by following the
 * end record to the central directory and from there to each local header. The last test hands an
 * archive to the machine's own unzip, so that another reader judges the layout too.
 */
#include "inspect/zip_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace rompack::inspect {
namespace {

// Reads a little-endian number by starting at its last byte, which weighs most: 50 4B 03 04 gives
// 0x04034B50. at() throws when the archive is too short, so a wrong offset cannot read past its
// end.
std::uint64_t number_at(const Bytes& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int k = size - 1; k >= 0; --k) {
        value = value << 8 | bytes.at(at + static_cast<std::size_t>(k));
    }
    return value;
}

// The view copies nothing, so the text must outlive its use. A temporary string passed in lasts
// until the end of the statement that calls stored_zip.
ByteView view(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(ZipArchive, LaysOutEachStoredEntryAndTheCentralDirectory) {
    const std::string abc = "abc";
    const Bytes zip = stored_zip({{"A.TXT", view(abc)}});
    // A local header of 30 bytes, the name and the bytes; a central header
    // of 46 and the name; the end record of 22.
    ASSERT_EQ(zip.size(), 30u + 5 + 3 + 46 + 5 + 22);
    struct Field {
        const char* label;
        std::size_t at;
        int size;
        std::uint64_t value;
    };
    // The local entry takes 30 + 5 + 3 = 38 bytes, so the central header is at 38, and after its
    // 46 + 5 = 51 bytes the end record is at 89. The date 0x21 is day 1 of month 1 in year 0,
    // counted from 1980.
    const Field fields[] = {
        {"local signature", 0, 4, 0x04034B50},
        {"version needed", 4, 2, 10},
        {"UTF-8 names", 6, 2, 0x0800},
        {"stored", 8, 2, 0},
        {"1980-01-01", 12, 2, 0x21},
        {"CRC-32 of abc", 14, 4, 0x352441C2},
        {"compressed size", 18, 4, 3},
        {"size", 22, 4, 3},
        {"name length", 26, 2, 5},
        {"central signature", 38, 4, 0x02014B50},
        {"central CRC-32", 38 + 16, 4, 0x352441C2},
        {"local header's offset", 38 + 42, 4, 0},
        {"end signature", 89, 4, 0x06054B50},
        {"entries", 89 + 10, 2, 1},
        {"central directory's size", 89 + 12, 4, 51},
        {"central directory's offset", 89 + 16, 4, 38},
    };
    for (const Field& field : fields) {
        EXPECT_EQ(number_at(zip, field.at, field.size), field.value) << field.label;
    }
    EXPECT_EQ(std::string(zip.begin() + 30, zip.begin() + 38), "A.TXTabc");
    EXPECT_EQ(std::string(zip.begin() + 84, zip.begin() + 89), "A.TXT");
}

TEST(ZipArchive, PointsToEachEntryAndHoldsAnEmptyOne) {
    const std::string big(100000, 'x');
    const std::string empty;
    const Bytes zip = stored_zip({{"out/BIG.BIN", view(big)}, {"out/EMPTY", view(empty)}});
    // The end record is 22 bytes long when it carries no comment, so it can be found from the
    // back.
    const std::size_t end = zip.size() - 22;
    EXPECT_EQ(number_at(zip, end + 10, 2), 2u);
    std::size_t central = number_at(zip, end + 16, 4);
    for (const auto& [name, bytes] :
         {std::pair{"out/BIG.BIN", big}, std::pair{"out/EMPTY", empty}}) {
        const std::size_t local = number_at(zip, central + 42, 4);
        EXPECT_EQ(number_at(zip, local, 4), 0x04034B50u) << name;
        const std::size_t name_length = number_at(zip, local + 26, 2);
        EXPECT_EQ(std::string(zip.begin() + static_cast<long>(local) + 30,
                              zip.begin() + static_cast<long>(local + 30 + name_length)),
                  name);
        EXPECT_EQ(number_at(zip, local + 22, 4), bytes.size()) << name;
        // The next central header follows the fixed 46 bytes and the name; arriving exactly at the
        // end record shows that nothing else lies between.
        central += 46 + number_at(zip, central + 28, 2);
    }
    EXPECT_EQ(central, end);
    EXPECT_EQ(stored_zip({}).size(), 22u);
}

#ifndef _WIN32
// What unzip makes of it, where the machine has one.
TEST(ZipArchive, UnzipTestsItClean) {
    if (std::system("command -v unzip >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no unzip here";
    }
    const testing::TempDir dir;
    const std::string text = "10 PRINT \"HELLO\"\n";
    const Bytes zip =
        stored_zip({{"out/HELLO.BAS", view(text)}, {"out/M048X.list", view("M048X\n")}});
    // The temporary stream is destroyed at the end of the statement, so the file is closed before
    // unzip opens it.
    std::ofstream(dir.path() / "all.zip", std::ios::binary)
        .write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
    const std::string folder = dir.path().string();
    EXPECT_EQ(std::system(("cd '" + folder + "' && unzip -tq all.zip >/dev/null").c_str()), 0);
    EXPECT_EQ(
        std::system(
            ("cd '" + folder + "' && unzip -q all.zip && grep -q HELLO out/HELLO.BAS").c_str()),
        0);
}
#endif

}  // namespace
}  // namespace rompack::inspect
