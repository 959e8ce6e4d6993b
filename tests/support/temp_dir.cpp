/*
 * Gives a test a folder of its own and tells what a run changed in it. snapshot() turns the tree
 * into a map from relative name to content or kind, and changes_since() and remove_added_since()
 * take a new snapshot and compare it with an earlier one. Names pass through utf8_path on the way
 * in and utf8_name on the way out, so a name from a snapshot can be given back to read() or
 * exists().
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <system_error>

namespace rompack::testing {

namespace fs = std::filesystem;

namespace {

// Names in tests are UTF-8, on every platform.
fs::path utf8_path(const std::string& utf8) {
    // A char8_t string tells the path that its text is UTF-8; a plain narrow string would be read
    // in the system's code page on Windows.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_name(const fs::path& path) {
    // The generic form separates with '/', which keeps snapshot names alike on every platform.
    const std::u8string name = path.generic_u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace

TempDir::TempDir() {
    // Tests that run programs side by side make folders from several threads.
    static std::mutex lock;
    const std::lock_guard<std::mutex> held(lock);
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("rompack-test-" + std::to_string(random() % 1000000000));
        std::error_code error;
        // An existing folder gives false here, so a folder is taken only if this call made it;
        // otherwise another number is tried.
        if (fs::create_directory(candidate, error)) {
            root_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Folders a test made unreadable must be opened up again to be removed.
    for (auto it = fs::recursive_directory_iterator(root_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Links are left out because setting permissions follows them and would alter a target
        // outside the folder.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    // Errors are swallowed, since an exception leaving a destructor ends the program.
    fs::remove_all(root_, ignored);
}

void TempDir::write(const std::string& relative, std::string_view bytes) const {
    const fs::path target = root_ / utf8_path(relative);
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << target;
}

std::string TempDir::read(const std::string& relative) const {
    std::ifstream in(root_ / utf8_path(relative), std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << relative;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool TempDir::exists(const std::string& relative) const {
    std::error_code ignored;
    // The link itself is looked at, so one whose target is gone still exists.
    return fs::symlink_status(root_ / utf8_path(relative), ignored).type() !=
           fs::file_type::not_found;
}

std::map<std::string, std::string> TempDir::snapshot() const {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
        // Lexically: fs::relative would follow a link to its target.
        const std::string name = utf8_name(entry.path().lexically_relative(root_));
        // Links are tested first, as is_directory and is_regular_file would answer for the target.
        if (entry.is_symlink()) {
            entries[name] = "link:" + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            entries[name] = "dir";
        } else if (entry.is_regular_file()) {
            entries[name] = "file:" + read(name);
        } else {
            entries[name] = "other";
        }
    }
    return entries;
}

std::string TempDir::changes_since(const std::map<std::string, std::string>& before) const {
    const std::map<std::string, std::string> after = snapshot();
    std::string changes;
    for (const auto& [name, what] : after) {
        const auto earlier = before.find(name);
        if (earlier == before.end()) {
            changes += "added " + name + "\n";
        } else if (earlier->second != what) {
            changes += "changed " + name + "\n";
        }
    }
    for (const auto& [name, what] : before) {
        if (after.count(name) == 0) {
            changes += "removed " + name + "\n";
        }
    }
    return changes;
}

void TempDir::remove_added_since(const std::map<std::string, std::string>& before) const {
    // The snapshot is complete before anything is removed. A new folder goes with its contents,
    // and the later entries for those contents then find nothing, which is no error.
    for (const auto& [name, what] : snapshot()) {
        if (before.count(name) == 0) {
            std::error_code ignored;
            fs::remove_all(root_ / utf8_path(name), ignored);
        }
    }
}

std::string read_whole_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string native(std::string path) {
#ifdef _WIN32
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}

std::string pattern_bytes(std::size_t count, unsigned seed) {
    std::string bytes(count, '\0');
    unsigned state = seed * 2654435761u + 1u;
    for (char& c : bytes) {
        // Unsigned arithmetic wraps, so the bytes depend on the seed alone. The low bits of such a
        // generator repeat quickly, so bits 16 to 23 are taken: seed 0 starts at state 1, steps to
        // 1103527590 and gives 0xC6.
        state = state * 1103515245u + 12345u;
        c = static_cast<char>((state >> 16) & 0xFFu);
    }
    return bytes;
}

}  // namespace rompack::testing
