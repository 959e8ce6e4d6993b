#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <vector>

#include "platform/file_calls.h"
#include "platform/web/call_gate.h"
#include "platform/web/virtual_files.h"

// The web page's side of the file calls, over the tree of virtual_files.h: a
// map from each path to its file or folder, and a table of open files.
namespace rompack {

namespace {

struct Node {
    bool folder = false;
    Bytes bytes;
    std::uint64_t number = 0;  // the file's identity, unique while the page runs
    // A file the page did not read, being larger than any run reads: its
    // size alone, and no bytes.
    std::optional<std::uint64_t> unread_size = std::nullopt;
};

std::uint64_t size_of(const Node& node) {
    return node.unread_size.value_or(node.bytes.size());
}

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

// What separates the components of a path that the programs give: '/', and
// on Windows '\\' too, where the core writes it (the tree's own keys use '/').
#ifdef _WIN32
constexpr std::string_view separators = "/\\";
#else
constexpr std::string_view separators = "/";
#endif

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
        std::size_t end = path.find_first_of(separators, at);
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
        const std::size_t end = std::min(path.find_first_of(separators, at), path.size());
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

Tree::Open* open_file(file_system::platform::FileHandle file) {
    auto& open = tree().open;
    const auto index = static_cast<std::size_t>(file);
    return file >= 0 && index < open.size() && !open[index].path.empty() ? &open[index] : nullptr;
}

}  // namespace

namespace virtual_files {

namespace {

// Puts `file` at `path`, its folders made; false when a folder is in the way.
bool put_node(std::string_view path, Node file) {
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
    file.number = tree().next_number++;
    node = std::move(file);
    return true;
}

}  // namespace

bool put(std::string_view path, Bytes bytes) {
    return put_node(path, {false, std::move(bytes), 0});
}

bool put_unread(std::string_view path, std::uint64_t size) {
    return put_node(path, {false, {}, 0, size});
}

std::optional<ByteView> get(std::string_view path) {
    Node* node = nullptr;
    if (find(path, node) != 0 || node->folder || node->unread_size) {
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

std::vector<NumberedFile> numbered_files() {
    std::vector<NumberedFile> numbered;
    for (const auto& [key, node] : tree().nodes) {
        if (!node.folder) {
            numbered.push_back({key, node.number});
        }
    }
    return numbered;
}

std::vector<std::string> folders() {
    std::vector<std::string> paths;
    for (const auto& [key, node] : tree().nodes) {
        if (node.folder) {
            paths.push_back(key);
        }
    }
    return paths;
}

void remove(std::string_view path) {
    std::string key;
    if (!key_of(path, key)) {
        return;
    }
    const auto node = tree().nodes.find(key);
    if (node != tree().nodes.end() && !node->second.folder) {
        tree().nodes.erase(node);
    }
}

void clear() {
    tree().nodes.clear();
    tree().open.clear();
}

}  // namespace virtual_files

namespace {

// Runs one platform call of the kind `call`: through the gate, and ENOMEM
// where memory runs out. Each call changes the tree
// only in its last steps, which allocate nothing, so that a call that runs
// out of memory has changed nothing.
template <typename Body>
int platform_call(virtual_files::Call call, Body body) {
    if (const int failed = virtual_files::gate(call); failed != 0) {
        return failed;
    }
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

// A slot of the table of open files for `key`, made ready: the table has
// room, so that taking it allocates nothing.
struct OpenSlot {
    std::string key;
    explicit OpenSlot(const std::string& path) : key(path) {
        tree().open.reserve(tree().open.size() + 1);
    }
    // Takes the slot; never throws.
    file_system::platform::FileHandle take(std::uint64_t number) {
        auto& open = tree().open;
        for (std::size_t k = 0; k < open.size(); ++k) {
            if (open[k].path.empty()) {
                open[k] = {std::move(key), number, 0};
                return static_cast<file_system::platform::FileHandle>(k);
            }
        }
        open.push_back({std::move(key), number, 0});
        return static_cast<file_system::platform::FileHandle>(open.size() - 1);
    }
};

// Makes a new folder or empty file at `path`, where nothing may be yet: 0, or
// EEXIST, or why its folder cannot hold it. With `file`, the new file is
// opened, and `file` set.
int make_node(std::string_view path, bool folder, file_system::platform::FileHandle* file) {
    std::string key;
    bool missing = false;
    if (const int error = walk(path, key, missing); error != 0) {
        return error;
    }
    if (!missing) {
        return EEXIST;
    }
    std::optional<OpenSlot> ready;
    if (file != nullptr) {
        ready.emplace(key);
    }
    const std::uint64_t number = tree().next_number;
    tree().nodes.try_emplace(std::move(key), Node{folder, {}, number});
    // Nothing from here allocates.
    ++tree().next_number;
    if (ready) {
        *file = ready->take(number);
    }
    return 0;
}

// True when `path` is its own key: components that are neither empty nor
// "." or "..", so that it can be looked up without a copy.
bool is_key(std::string_view path) {
    // A key's separator is '/' alone.
    if (path.empty() || path.find_first_of(separators.substr(1)) != std::string_view::npos) {
        return false;
    }
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t end = std::min(path.find_first_of(separators, at), path.size());
        const std::string_view part = path.substr(at, end - at);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        at = end + 1;
    }
    return true;
}

// Moves the node at `from` to `to`, replacing a file there, as a rename does.
int move_node(const std::string& from, const std::string& to) {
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
    auto& nodes = tree().nodes;
    const auto old_place = nodes.find(from_key);
    const auto new_place = nodes.try_emplace(std::move(to_key)).first;
    // Nothing from here allocates.
    new_place->second = std::move(old_place->second);
    nodes.erase(old_place);
    return 0;
}

}  // namespace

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

bool names_a_device(const std::string&) {
    return false;
}

std::string own_reason(int) {
    return "";
}

std::string name_as_opened(const std::string& name) {
    return name;
}

int kind_at(const std::string& path, bool, Kind& kind, bool& read_only) {
    return platform_call(virtual_files::Call::stat, [&] {
        Node* node = nullptr;
        if (const int error = find(path, node); error != 0) {
            return error;
        }
        kind = node->folder ? Kind::folder : Kind::regular;
        read_only = false;
        return 0;
    });
}

int open_for_reading(const std::string& path, bool, FileHandle& file, FileFacts& facts) {
    return platform_call(virtual_files::Call::open, [&] {
        Node* node = nullptr;
        std::string key;
        if (const int error = find_file(path, node, key); error != 0) {
            return error;
        }
        OpenSlot slot(key);
        facts.regular = true;
        facts.size = size_of(*node);
        facts.volume = 1;
        facts.number = node->number;
        file = slot.take(node->number);
        return 0;
    });
}

int read_some(FileHandle file, std::uint8_t* buffer, std::size_t room, std::size_t& got) {
    return platform_call(virtual_files::Call::read, [&] {
        Tree::Open* open = open_file(file);
        if (open == nullptr) {
            return EBADF;
        }
        const auto node = tree().nodes.find(open->path);
        if (node == tree().nodes.end()) {
            got = 0;
            return 0;
        }
        if (node->second.unread_size) {
            return EFBIG;  // never asked for: every run judges such a file by its size
        }
        const Bytes& bytes = node->second.bytes;
        got = std::min(room, bytes.size() - std::min(open->position, bytes.size()));
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(open->position), got, buffer);
        open->position += got;
        return 0;
    });
}

int identity_of(FileHandle file, std::uint64_t& volume, std::uint64_t& number, bool& regular) {
    // Standard input and output are no open files here: there is no call to
    // count or fail.
    if (open_file(file) == nullptr) {
        return EBADF;
    }
    return platform_call(virtual_files::Call::identity, [&] {
        const Tree::Open* open = open_file(file);
        volume = 1;
        number = open->number;
        regular = true;
        return 0;
    });
}

int identity_at(const std::string& path, std::uint64_t& volume, std::uint64_t& number) {
    return platform_call(virtual_files::Call::identity, [&] {
        Node* node = nullptr;
        if (const int error = find(path, node); error != 0) {
            return error;
        }
        volume = 1;
        number = node->number;
        return 0;
    });
}

std::string name_key(const std::string& name) {
    return name;
}

std::uint64_t random_number() {
    // The page's files are its own: a new name need only differ from the
    // last, which the exclusive create checks.
    static std::uint64_t next = 0x9E3779B97F4A7C15u;
    next = next * 6364136223846793005u + 1442695040888963407u;
    return next;
}

int make_folder(const std::string& path) {
    return platform_call(virtual_files::Call::mkdir,
                         [&] { return make_node(path, true, nullptr); });
}

int create_exclusive(const std::string& path, FileHandle& file) {
    return platform_call(virtual_files::Call::open, [&] { return make_node(path, false, &file); });
}

int write_all(FileHandle file, std::span<const ByteView> pieces) {
    return platform_call(virtual_files::Call::write, [&] {
        const Tree::Open* open = open_file(file);
        if (open == nullptr) {
            return EBADF;
        }
        const auto node = tree().nodes.find(open->path);
        if (node == tree().nodes.end()) {
            return EBADF;
        }
        Bytes& bytes = node->second.bytes;
        std::size_t size = bytes.size();
        for (const ByteView piece : pieces) {
            size += piece.size();
        }
        bytes.reserve(size);
        // Nothing from here allocates.
        for (const ByteView piece : pieces) {
            bytes.insert(bytes.end(), piece.begin(), piece.end());
        }
        return 0;
    });
}

int force_to_disk(FileHandle) {
    return platform_call(virtual_files::Call::fsync, [] { return 0; });
}

int force_folder_to_disk(const std::string&, const std::string&, FileHandle) {
    return platform_call(virtual_files::Call::fsync, [] { return 0; });
}

int size_of(FileHandle file, std::uint64_t& size) {
    return platform_call(virtual_files::Call::stat, [&] {
        const Tree::Open* open = open_file(file);
        if (open == nullptr) {
            return EBADF;
        }
        const auto node = tree().nodes.find(open->path);
        size = node == tree().nodes.end() ? 0 : size_of(node->second);
        return 0;
    });
}

int close(FileHandle file) {
    Tree::Open* open = open_file(file);
    if (open == nullptr) {
        return EBADF;
    }
    // Closed whatever it says, as on a disk.
    open->path.clear();
    return virtual_files::gate(virtual_files::Call::close);
}

int rename_replacing(const std::string& from, const std::string& to) {
    return platform_call(virtual_files::Call::rename, [&] { return move_node(from, to); });
}

int rename_if_free(const std::string& from, const std::string& to) {
    return platform_call(virtual_files::Call::rename, [&] {
        Node* node = nullptr;
        const int error = find(to, node);
        if (error != ENOENT) {
            return error == 0 ? EEXIST : error;
        }
        return move_node(from, to);
    });
}

int remove(const std::string& path) {
    // A name that is its own key is looked up without allocating, so that a
    // file can be removed when memory has run out.
    if (const int failed = virtual_files::gate(virtual_files::Call::unlink); failed != 0) {
        return failed;
    }
    auto& nodes = tree().nodes;
    auto found = nodes.end();
    if (is_key(path)) {
        found = nodes.find(std::string_view(path));
        if (found == nodes.end()) {
            return ENOENT;
        }
    } else {
        try {
            Node* node = nullptr;
            std::string key;
            if (const int error = find_file(path, node, key); error != 0) {
                return error;
            }
            found = nodes.find(key);
        } catch (const std::bad_alloc&) {
            return ENOMEM;
        }
    }
    if (found->second.folder) {
        return EISDIR;
    }
    nodes.erase(found);
    return 0;
}

}  // namespace file_system::platform

}  // namespace rompack
