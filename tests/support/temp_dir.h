#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace rompack::testing {

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class TempDir {
  public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& path() const { return root_; }

    // Writes `bytes` to the file `relative`, creating its folders.
    void write(const std::string& relative, std::string_view bytes) const;

    // The bytes of the file `relative`; fails the test if it cannot be read.
    std::string read(const std::string& relative) const;

    bool exists(const std::string& relative) const;

    // Every entry below the folder with what it is: "file:<bytes>", "dir",
    // "link:<target>" or "other", to compare the folder before and after a run.
    std::map<std::string, std::string> snapshot() const;

    // What differs from an earlier snapshot, one line for each entry: "added
    // X", "changed X" or "removed X"; "" when nothing does.
    std::string changes_since(const std::map<std::string, std::string>& before) const;

    // Removes every entry that was added since the snapshot, so that a test
    // that found one can go on from the state before.
    void remove_added_since(const std::map<std::string, std::string>& before) const;

  private:
    std::filesystem::path root_;
};

// The bytes of the file at `file`, or "" when it cannot be read.
std::string read_whole_file(const std::filesystem::path& file);

// A path written with '/' in the platform's own syntax, as the tools show it:
// the same text on POSIX, '\' for '/' on Windows.
std::string native(std::string path);

// `count` bytes of a pattern that tells files and offsets apart.
std::string pattern_bytes(std::size_t count, unsigned seed);

}  // namespace rompack::testing
