// The web page's way into the programs: the page puts the files the user
// dropped into the tree of virtual_files.h, runs rompack or romdir on them
// exactly as on a command line (page.h), and reads back what they
// printed and wrote. Every function is called from the page's JavaScript
// through the C names below; text goes in and out as UTF-8 without a NUL
// inside, and results come as JSON.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "page.h"
#include "platform/web/virtual_files.h"

namespace {

// The text the last call gives back; it lasts until the next call.
std::string& result() {
    static std::string the_result;
    return the_result;
}

const char* give(std::string text) {
    result() = std::move(text);
    return result().c_str();
}

// Words that the page wrote one after another, each ended by a NUL.
std::vector<std::string> words_of(const char* words, std::size_t size) {
    std::vector<std::string> all;
    for (std::size_t at = 0; at < size;) {
        const std::string_view word(words + at);
        all.emplace_back(word);
        at += word.size() + 1;
    }
    return all;
}

}  // namespace

extern "C" {

// Memory for the page to fill before a call, and to give back after it.
EMSCRIPTEN_KEEPALIVE void* web_alloc(std::size_t size) {
    return std::malloc(size == 0 ? 1 : size);
}

EMSCRIPTEN_KEEPALIVE void web_free(void* memory) {
    std::free(memory);
}

// Empties the tree.
EMSCRIPTEN_KEEPALIVE void web_clear() {
    rompack::virtual_files::clear();
}

// Puts a file into the tree; 0 when a folder or file is in the way.
EMSCRIPTEN_KEEPALIVE int web_put(const char* path, const std::uint8_t* data, std::size_t size) {
    return rompack::virtual_files::put(path, rompack::Bytes(data, data + size)) ? 1 : 0;
}

// Puts a file of `size` bytes that the page did not read into the tree; 0
// when a folder or file is in the way.
EMSCRIPTEN_KEEPALIVE int web_put_unread(const char* path, double size) {
    return rompack::virtual_files::put_unread(path, static_cast<std::uint64_t>(size)) ? 1 : 0;
}

// Takes the file at `path` out of the tree, if one is there.
EMSCRIPTEN_KEEPALIVE void web_remove(const char* path) {
    rompack::virtual_files::remove(path);
}

// The most bytes of a file that a run reads whole, as page::read_limits gives them.
EMSCRIPTEN_KEEPALIVE const char* web_read_limits() {
    return give(rompack::page::read_limits());
}

// The file at `path`: its bytes (web_file_size of them), or null when no file
// is there; never null for a file, an empty one included.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_file(const char* path) {
    static const std::uint8_t empty = 0;
    const auto bytes = rompack::virtual_files::get(path);
    return !bytes ? nullptr : bytes->empty() ? &empty : bytes->data();
}

EMSCRIPTEN_KEEPALIVE std::size_t web_file_size(const char* path) {
    const auto bytes = rompack::virtual_files::get(path);
    return bytes ? bytes->size() : 0;
}

// The modes, as page::modes gives them.
EMSCRIPTEN_KEEPALIVE const char* web_modes() {
    return give(rompack::page::modes());
}

// The kinds of a block in the map's words, as page::block_kinds gives them.
EMSCRIPTEN_KEEPALIVE const char* web_block_kinds() {
    return give(rompack::page::block_kinds());
}

// A command line from the tree's root, as page::run gives it: `size` bytes
// of words, each ended by a NUL, the program's name first.
EMSCRIPTEN_KEEPALIVE const char* web_run(const char* words, std::size_t size) {
    return give(rompack::page::run(words_of(words, size)));
}

// The files at `paths` (`size` bytes of them, each ended by a NUL) as one zip
// archive at `archive`, as page::archive gives it.
EMSCRIPTEN_KEEPALIVE const char* web_archive(const char* paths, std::size_t size,
                                             const char* folder, const char* archive) {
    return give(rompack::page::archive(words_of(paths, size), folder, archive));
}

// `romdir --json --plan` of the list `text` as if it were a file in
// `folder`, as page::plan gives it.
EMSCRIPTEN_KEEPALIVE const char* web_plan(const char* text, const char* folder) {
    return give(rompack::page::plan(text, folder));
}

// Whether the file at `path` can be a list, as page::list_kind gives it.
EMSCRIPTEN_KEEPALIVE const char* web_list_kind(const char* path) {
    return give(rompack::page::list_kind(path));
}

// One line of a list as it is typed, as page::check_line gives it.
EMSCRIPTEN_KEEPALIVE const char* web_check_line(const char* line, int first, const char* folder) {
    return give(rompack::page::check_line(line, first != 0, folder));
}

}  // extern "C"
