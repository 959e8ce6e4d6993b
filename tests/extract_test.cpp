#include "inspect/extract.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/images.h"
#include "support/temp_dir.h"

namespace rompack::inspect {
namespace {

using testing::TempDir;

// Sets the name bytes of the entry in `slot` (from 0) as the writer would:
// stem and extension filled with spaces, bit 7 set in bytes 2, 8 and 9.
void rename_entry(Bytes& image, std::size_t slot, const std::string& stem, const std::string& ext) {
    std::uint8_t* entry = image.data() + 262144 - 512 + 16 * slot;
    for (std::size_t k = 0; k < 8; ++k) {
        entry[1 + k] = k < stem.size() ? static_cast<std::uint8_t>(stem[k]) : 0x20;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        entry[9 + k] = k < ext.size() ? static_cast<std::uint8_t>(ext[k]) : 0x20;
    }
    entry[2] |= 0x80;
    entry[8] |= 0x80;
    entry[9] |= 0x80;
}

TEST(IsSafeFileName, RefusesNamesThatCouldLeaveTheFolder) {
    for (const char* name : {"", ".", "..", "A/B", "..\\X", "A\x01", "A\x7f", "\t", "/"}) {
        EXPECT_FALSE(is_safe_file_name(name)) << name;
    }
    for (const char* name : {"A.COM", "...", ".PROFILE", "x y", "A..B", "README"}) {
        EXPECT_TRUE(is_safe_file_name(name)) << name;
    }
}

TEST(ExtractPrograms, WritesEachProgramWithItsRecordedLength) {
    const TempDir dir;
    const BuiltImage built = testing::worked_example();
    const std::string out = (dir.path() / "out/sub").string();
    const std::vector<std::string> problems =
        extract_programs(read_image(built.bytes()), built.bytes(), out, false);
    EXPECT_TRUE(problems.empty());
    for (const FileContent& file : built.placed) {
        std::string expected(file.content.begin(), file.content.end());
        expected.resize((expected.size() + 127) / 128 * 128, '\0');
        EXPECT_TRUE(dir.read("out/sub/" + file.filename) == expected) << file.filename;
    }
}

TEST(ExtractPrograms, RefusesHostileNamesAndNeverWritesOutsideTheFolder) {
    const TempDir dir;
    Bytes image = testing::build_image_of_names(
        {"A.COM", "B.COM", "C.COM", "D.COM", "E.COM", "F.COM", "G.COM", "H.COM"});
    rename_entry(image, 0, "..", "");
    rename_entry(image, 1, "../X", "");
    rename_entry(image, 2, "A\\B", "");
    rename_entry(image, 3,
                 "\x01"
                 "BAD",
                 "");
    rename_entry(image, 4, ".", "");
    rename_entry(image, 5, "", "");
    rename_entry(image, 6, "OK", "COM");
    rename_entry(image, 7, "OK", "COM");
    const std::string out = (dir.path() / "out").string();
    const std::vector<std::string> problems = extract_programs(read_image(image), image, out, true);
    const std::vector<std::string> expected{
        "entry 1: the name '..' is not safe to write; not extracted",
        "entry 2: the name '../X' is not safe to write; not extracted",
        "entry 3: the name 'A\\B' is not safe to write; not extracted",
        "entry 4: the name '\\x01BAD' is not safe to write; not extracted",
        "entry 5: the name '.' is not safe to write; not extracted",
        "entry 6: the name '' is not safe to write; not extracted",
        "entry 8: OK.COM was already extracted from entry 7; not extracted",
    };
    EXPECT_EQ(problems, expected);
    auto files = dir.snapshot();
    EXPECT_EQ(files.size(), 2u);  // the folder and OK.COM
    EXPECT_TRUE(files.count("out/OK.COM"));
}

TEST(ExtractPrograms, RefusesNamesThePlatformCannotHoldAsFiles) {
    const TempDir dir;
    Bytes image = testing::build_image_of_names({"A.COM", "B.COM", "C.COM"});
    rename_entry(image, 0, "CON", "");
    rename_entry(image, 1, "AUX", "COM");
    rename_entry(image, 2, "A:B", "");
    const std::vector<std::string> problems =
        extract_programs(read_image(image), image, (dir.path() / "out").string(), false);
#ifdef _WIN32
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "entry 1: the name 'CON' is not safe to write; not extracted",
                            "entry 2: the name 'AUX.COM' is not safe to write; not extracted",
                            "entry 3: the name 'A:B' is not safe to write; not extracted"}));
    EXPECT_EQ(dir.snapshot().size(), 1u);  // the folder alone
#else
    // Ordinary names on POSIX systems.
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(dir.exists("out/CON") && dir.exists("out/AUX.COM") && dir.exists("out/A:B"));
#endif
}

TEST(ExtractPrograms, OverwritesOnlyWhenForced) {
    const TempDir dir;
    const BuiltImage built = testing::worked_example();
    dir.write("out/HELLO.COM", "mine");
    dir.write("elsewhere", "kept");
#ifdef _WIN32
    dir.write("out/BIG.BAS", "mine too");
#else
    std::filesystem::create_symlink("../elsewhere", dir.path() / "out/BIG.BAS");
#endif
    const std::string out = (dir.path() / "out").string();
    const Bytes image = built.bytes();
    const ImageReport report = read_image(image);

    std::vector<std::string> problems = extract_programs(report, image, out, false);
    EXPECT_EQ(problems,
              (std::vector<std::string>{"entry 1: " + out + testing::native("/BIG.BAS") +
                                            " exists; not overwritten without --force",
                                        "entry 2: " + out + testing::native("/HELLO.COM") +
                                            " exists; not overwritten without --force"}));
    EXPECT_EQ(dir.read("out/HELLO.COM"), "mine");

    problems = extract_programs(report, image, out, true);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(dir.read("out/HELLO.COM").size(), 384u);
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "out/BIG.BAS"));
    EXPECT_EQ(dir.read("elsewhere"), "kept");
}

}  // namespace
}  // namespace rompack::inspect
