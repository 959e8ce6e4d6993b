// The file calls that replace a file whole, on a real folder.
#include "files/file_system.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <regex>

#include "common/error.h"
#include "support/error_message.h"
#include "support/temp_dir.h"

namespace rompack {
namespace {

namespace fs = std::filesystem;
using testing::native;
using testing::TempDir;

// A new file of two pieces: "new" and a NUL.
const std::uint8_t new_text[] = {'n', 'e', 'w', 0};
// Both pieces are views into new_text, so that array must outlive every use of them. Splitting
// "new" from the NUL shows that the pieces end up joined in order.
const std::array<ByteView, 2> new_bytes{ByteView(new_text).first(3), ByteView(new_text).last(1)};

// Gives "no error" when the call throws nothing, which TellsWhatCannotBeReplaced relies on.
std::string failure_of(const std::function<void()>& call) {
    return testing::message_of<SystemError>(call);
}

// GoogleTest builds a new fixture for each test, so no test sees the files of another.
class FileSystem : public ::testing::Test {
  protected:
    TempDir dir;
    std::string at(const std::string& relative) const { return (dir.path() / relative).string(); }
};

TEST(TemporaryPath, IsAHiddenNameWithARandomPartInTheSameFolder) {
    const std::regex hidden(R"(\.rompack-[0-9a-f]{16}\.tmp)");
    struct Case {
        std::string path;
        std::string folder;  // what comes before the new name
    };
    // The folder keeps its separator: "games/M048GAMES.ROM" must give "games/" and then the hidden
    // name. A bare drive such as "C:" ends in a colon and gets no separator added.
    const Case cases[] = {
        {"M048GAMES.ROM", ""},
        {native("games/M048GAMES.ROM"), native("games/")},
        {native("/roms/out/M049.ROM"), native("/roms/out/")},
#ifdef _WIN32
        {"C:M048.ROM", "C:"},
        {"C:\\M048.ROM", "C:\\"},
#endif
    };
    for (const Case& c : cases) {
        const std::string name = file_system::temporary_path_beside(c.path);
        // ASSERT, because the substr below throws when the name is shorter than the folder.
        ASSERT_EQ(name.substr(0, c.folder.size()), c.folder) << c.path;
        EXPECT_TRUE(std::regex_match(name.substr(c.folder.size()), hidden)) << name;
    }
    EXPECT_NE(file_system::temporary_path_beside("M048.ROM"),
              file_system::temporary_path_beside("M048.ROM"));
}

TEST_F(FileSystem, PutsTheNewFileInPlaceOnlyWhenAsked) {
    dir.write("M048.ROM", "old");
    const auto before = dir.snapshot();
    {
        file_system::PendingFile pending(at("M048.ROM"), new_bytes);
        EXPECT_EQ(dir.read("M048.ROM"), "old");
        const std::string changes = dir.changes_since(before);
        // The whole text must match, so the temporary file is the one change and M048.ROM is
        // untouched.
        EXPECT_TRUE(std::regex_match(changes, std::regex(R"(added \.rompack-[0-9a-f]{16}\.tmp\n)")))
            << changes;
        pending.put_in_place();
    }
    // A single line here also shows that the temporary name is gone.
    EXPECT_EQ(dir.changes_since(before), "changed M048.ROM\n");
    // The length 4 is needed: without it the string would end before the NUL and miss the second
    // piece.
    EXPECT_EQ(dir.read("M048.ROM"), std::string("new\0", 4));
}

TEST_F(FileSystem, RemovesTheNewFileWhenItIsNotPutInPlace) {
    dir.write("M048.ROM", "old");
    // The inner braces end the object's life before the folder is compared, so it is the
    // destructor that cleans up.
    const auto before = dir.snapshot();
    { file_system::PendingFile pending(at("M048.ROM"), new_bytes); }
    EXPECT_EQ(dir.changes_since(before), "");
}

TEST_F(FileSystem, AFailureNamesTheOutputPathAndLeavesNothingBehind) {
    dir.write("A.COM", "a file where a folder should be");
    const auto before = dir.snapshot();
#ifdef _WIN32
    const std::string not_a_folder = "No such file or directory";
#else
    const std::string not_a_folder = "Not a directory";
#endif
    // The message has to carry the path the caller gave, not the random temporary name.
    EXPECT_EQ(failure_of([&] { file_system::PendingFile(at("missing/M048.ROM"), new_bytes); }),
              "cannot create " + at("missing/M048.ROM") + ": No such file or directory");
    EXPECT_EQ(failure_of([&] { file_system::PendingFile(at("A.COM/M048.ROM"), new_bytes); }),
              "cannot create " + at("A.COM/M048.ROM") + ": " + not_a_folder);

    // A folder put at the output path while the new file was written.
    {
        // Construction succeeds since nothing is at the path yet; the folder made next lets
        // put_in_place fail.
        file_system::PendingFile pending(at("M048.ROM"), new_bytes);
        fs::create_directory(dir.path() / "M048.ROM");
#ifdef _WIN32
        const std::string reason = "Permission denied";
#else
        const std::string reason = "Is a directory";
#endif
        EXPECT_EQ(failure_of([&] { pending.put_in_place(); }),
                  "cannot delete " + at("M048.ROM") + ": " + reason);
    }
    // The folder is the test's own and must go before comparing. The temporary file went when
    // pending left its scope.
    fs::remove(dir.path() / "M048.ROM");
    EXPECT_EQ(dir.changes_since(before), "");
}

TEST_F(FileSystem, TellsWhatCannotBeReplaced) {
    using namespace std::string_literals;
    dir.write("file", "f");
    fs::create_directory(dir.path() / "folder");
    // Paths below a file or a missing folder pass too: this call judges what stands at the path,
    // not whether a file can be created there.
    for (const char* fine : {"file", "nothing", "file/below", "nothing/below"}) {
        EXPECT_EQ(failure_of([&] { file_system::why_not_replaceable(at(fine)).or_throw(); }),
                  "no error")
            << fine;
    }
    EXPECT_EQ(failure_of([&] { file_system::why_not_replaceable(at("folder")).or_throw(); }),
              "cannot delete " + at("folder") + ": Is a directory");
    // The s suffix keeps the characters after the NUL, both in the path and in the expected
    // message.
    EXPECT_EQ(failure_of([&] { file_system::why_not_replaceable("M048\0X.ROM"s).or_throw(); }),
              "cannot create M048\0X.ROM: Invalid argument"s);
}

}  // namespace
}  // namespace rompack
