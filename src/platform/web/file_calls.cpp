#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

#include "platform/file_calls.h"
#include "platform/web/virtual_files.h"

// The web page's side of the file calls, over the tree of virtual_files.h: a
// map from each path to its file or folder, and a table of open files.
namespace rompack {

namespace {

struct Node {
    bool folder = false;
    Bytes bytes;
    std::uint64_t number = 0;  // the file's identity, unique while the page runs
};

struct Tree {
    std::map<std::string, Node, std::less<>> nodes;
    std::uint64_t next_number = 1;
    // Open files: the path of each, or "" for a slot that is free again.
    struct Open {
        std::string path;
        std::uint64_t number = 0;
        std::size_t position = 0;
    };
    std::vector<Open> open;
};

Tree& tree() {
    static Tree the_tree;
    return the_tree;
}

// The path as a key of the tree: its components with "." dropped and ".."
// taking the one before away; "" for the root. False when ".." would climb
// above the root.
bool key_of(std::string_view path, std::string& key) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view part = path.substr(at, end - at);
        if (part == "..") {
            if (parts.empty()) {
                return false;
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    key.clear();
    for (const std::string_view part : parts) {
        key += key.empty() ? "" : "/";
        key += part;
    }
    return true;
}

std::string parent_of(const std::string& key) {
    const std::size_t slash = key.rfind('/');
    return slash == std::string::npos ? "" : key.substr(0, slash);
}

// The node of `key`, or nullptr; "" is the root, a folder.
Node* node_of(const std::string& key) {
    static Node root{true, {}, 0};
    if (key.empty()) {
        return &root;
    }
    auto& nodes = tree().nodes;
    const auto found = nodes.find(key);
    return found == nodes.end() ? nullptr : &found->second;
}

// Walks `path` from the root, component by component, as a file system
// does: "." stays where it is, ".." goes back from the folder it is in (and
// from the root nowhere: ENOENT, as nothing is above it), a component that
// is missing on the way is ENOENT, a file on the way ENOTDIR. Gives 0 and
// the key of what the path names, which exists unless its last component
// is missing (`missing` then; its folder exists).
int walk(std::string_view path, std::string& key, bool& missing) {
    key.clear();
    missing = false;
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        // Only a folder that is there can be walked through.
        if (missing) {
            return ENOENT;
        }
        const Node* here = node_of(key);
        if (!here->folder) {
            return ENOTDIR;
        }
        if (part == "..") {
            if (key.empty()) {
                return ENOENT;
            }
            key = parent_of(key);
            continue;
        }
        key += key.empty() ? "" : "/";
        key += part;
        missing = node_of(key) == nullptr;
    }
    return 0;
}

// The node at `path`, or the errno value that says why there is none.
int find(std::string_view path, Node*& node, std::string* key_out = nullptr) {
    std::string key;
    bool missing = false;
    if (const int error = walk(path, key, missing); error != 0) {
        return error;
    }
    if (missing) {
        return ENOENT;
    }
    if (key_out != nullptr) {
        *key_out = key;
    }
    node = node_of(key);
    return 0;
}

// The file (not a folder) at `path`, or the errno value that says why there
// is none.
int find_file(std::string_view path, Node*& node, std::string& key) {
    if (const int error = find(path, node, &key); error != 0) {
        return error;
    }
    return node->folder ? EISDIR : 0;
}

// Makes a new folder or empty file at `path`, where nothing may be yet: 0, or
// EEXIST, or why its folder cannot hold it.
int make_node(std::string_view path, bool folder, std::string& key, std::uint64_t& number) {
    bool missing = false;
    if (const int error = walk(path, key, missing); error != 0) {
        return error;
    }
    if (!missing) {
        return EEXIST;
    }
    number = tree().next_number++;
    tree().nodes[key] = {folder, {}, number};
    return 0;
}

Tree::Open* open_file(file_system::platform::FileHandle file) {
    auto& open = tree().open;
    const auto index = static_cast<std::size_t>(file);
    return file >= 0 && index < open.size() && !open[index].path.empty() ? &open[index] : nullptr;
}

file_system::platform::FileHandle opened(const std::string& key, std::uint64_t number) {
    auto& open = tree().open;
    for (std::size_t k = 0; k < open.size(); ++k) {
        if (open[k].path.empty()) {
            open[k] = {key, number, 0};
            return static_cast<file_system::platform::FileHandle>(k);
        }
    }
    open.push_back({key, number, 0});
    return static_cast<file_system::platform::FileHandle>(open.size() - 1);
}

}  // namespace

namespace virtual_files {

bool put(std::string_view path, Bytes bytes) {
    std::string key;
    if (!key_of(path, key) || key.empty()) {
        return false;
    }
    auto& nodes = tree().nodes;
    for (std::string up = parent_of(key); !up.empty(); up = parent_of(up)) {
        Node& folder = nodes[up];
        if (!folder.folder && folder.number != 0) {
            return false;  // a file is in the way
        }
        if (folder.number == 0) {
            folder = {true, {}, tree().next_number++};
        }
    }
    Node& node = nodes[key];
    if (node.folder) {
        return false;
    }
    node = {false, std::move(bytes), tree().next_number++};
    return true;
}

std::optional<ByteView> get(std::string_view path) {
    Node* node = nullptr;
    if (find(path, node) != 0 || node->folder) {
        return std::nullopt;
    }
    return ByteView(node->bytes);
}

std::vector<std::string> files() {
    std::vector<std::string> paths;
    for (const auto& [key, node] : tree().nodes) {
        if (!node.folder) {
            paths.push_back(key);
        }
    }
    return paths;
}

void clear() {
    tree().nodes.clear();
    tree().open.clear();
}

}  // namespace virtual_files

namespace file_system::platform {

FileHandle standard_input() {
    return -1;  // the page has none: reading it is an error
}

FileHandle standard_output() {
    return -1;  // the page's runs write to the streams they are given
}

bool can_name(const std::string&) {
    return true;
}

std::string name_as_opened(const std::string& name) {
    return name;
}

int kind_at(const std::string& path, bool, Kind& kind, bool& read_only) {
    Node* node = nullptr;
    if (const int error = find(path, node); error != 0) {
        return error;
    }
    kind = node->folder ? Kind::folder : Kind::regular;
    read_only = false;
    return 0;
}

int open_for_reading(const std::string& path, bool, FileHandle& file, bool& regular,
                     std::uint64_t& size) {
    Node* node = nullptr;
    std::string key;
    if (const int error = find_file(path, node, key); error != 0) {
        return error;
    }
    regular = true;
    size = node->bytes.size();
    file = opened(key, node->number);
    return 0;
}

int read_some(FileHandle file, std::uint8_t* buffer, std::size_t room, std::size_t& got) {
    Tree::Open* open = open_file(file);
    if (open == nullptr) {
        return EBADF;
    }
    const auto node = tree().nodes.find(open->path);
    if (node == tree().nodes.end()) {
        got = 0;
        return 0;
    }
    const Bytes& bytes = node->second.bytes;
    got = std::min(room, bytes.size() - std::min(open->position, bytes.size()));
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(open->position), got, buffer);
    open->position += got;
    return 0;
}

int identity_of(FileHandle file, std::uint64_t& volume, std::uint64_t& number, bool& regular) {
    const Tree::Open* open = open_file(file);
    if (open == nullptr) {
        return EBADF;
    }
    volume = 1;
    number = open->number;
    regular = true;
    return 0;
}

int identity_at(const std::string& path, std::uint64_t& volume, std::uint64_t& number) {
    Node* node = nullptr;
    if (const int error = find(path, node); error != 0) {
        return error;
    }
    volume = 1;
    number = node->number;
    return 0;
}

bool names_equal(const std::string& a, const std::string& b) {
    return a == b;
}

int make_folder(const std::string& path) {
    std::string key;
    std::uint64_t number = 0;
    return make_node(path, true, key, number);
}

int create_exclusive(const std::string& path, FileHandle& file) {
    std::string key;
    std::uint64_t number = 0;
    if (const int error = make_node(path, false, key, number); error != 0) {
        return error;
    }
    file = opened(key, number);
    return 0;
}

int write_all(FileHandle file, std::span<const ByteView> pieces) {
    const Tree::Open* open = open_file(file);
    if (open == nullptr) {
        return EBADF;
    }
    Bytes& bytes = tree().nodes[open->path].bytes;
    for (const ByteView piece : pieces) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
    return 0;
}

int force_to_disk(FileHandle) {
    return 0;
}

int force_folder_to_disk(const std::string&, const std::string&) {
    return 0;
}

int size_of(FileHandle file, std::uint64_t& size) {
    const Tree::Open* open = open_file(file);
    if (open == nullptr) {
        return EBADF;
    }
    const auto node = tree().nodes.find(open->path);
    size = node == tree().nodes.end() ? 0 : node->second.bytes.size();
    return 0;
}

int close(FileHandle file) {
    Tree::Open* open = open_file(file);
    if (open == nullptr) {
        return EBADF;
    }
    open->path.clear();
    return 0;
}

int rename_replacing(const std::string& from, const std::string& to) {
    Node* source = nullptr;
    std::string from_key;
    if (const int error = find(from, source, &from_key); error != 0) {
        return error;
    }
    std::string to_key;
    bool missing = false;
    if (const int error = walk(to, to_key, missing); error != 0) {
        return error;
    }
    if (!missing && node_of(to_key)->folder) {
        return EISDIR;
    }
    if (from_key == to_key) {
        return 0;
    }
    Node moved = std::move(*source);
    tree().nodes.erase(from_key);
    tree().nodes[to_key] = std::move(moved);
    return 0;
}

int rename_if_free(const std::string& from, const std::string& to) {
    Node* node = nullptr;
    const int error = find(to, node);
    if (error != ENOENT) {
        return error == 0 ? EEXIST : error;
    }
    return rename_replacing(from, to);
}

int remove(const std::string& path) {
    Node* node = nullptr;
    std::string key;
    if (const int error = find_file(path, node, key); error != 0) {
        return error;
    }
    tree().nodes.erase(key);
    return 0;
}

}  // namespace file_system::platform

}  // namespace rompack
