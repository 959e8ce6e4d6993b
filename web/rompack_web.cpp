// The web page's way into the programs: the page puts the files the user
// dropped into the tree of virtual_files.h, runs rompack or romdir on them
// exactly as on a command line, and reads back what they printed and wrote.
// Every function is called from the page's JavaScript through the C names
// below; text goes in and out as UTF-8 without a NUL inside.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/path.h"
#include "driver/program.h"
#include "driver/romdir_run.h"
#include "driver/run.h"
#include "input/name_rules.h"
#include "input/output_name.h"
#include "inspect/block_map.h"
#include "inspect/image_check.h"
#include "platform/web/virtual_files.h"

namespace {

// What the last call gives back: its two texts, or the bytes of a file.
struct Results {
    std::string out;
    std::string err;
    std::string text;  // web_files, web_blocks, web_check_line
};

Results& results() {
    static Results the_results;
    return the_results;
}

rompack::Program program_named(const std::string& name) {
    if (name == "romdir") {
        return rompack::run_romdir;
    }
    return [](const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
        return rompack::run(args, out);
    };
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

// The paths of every file, one a line.
EMSCRIPTEN_KEEPALIVE const char* web_files() {
    std::string& text = results().text;
    text.clear();
    for (const std::string& path : rompack::virtual_files::files()) {
        text += path;
        text += '\n';
    }
    return text.c_str();
}

// Runs "rompack" or "romdir" with `count` arguments after its name, from the
// tree's root, and gives its exit status; web_output gives what it printed.
EMSCRIPTEN_KEEPALIVE int web_run(const char* program, const char* const* arguments, int count) {
    std::vector<std::string> args{program};
    for (int k = 0; k < count; ++k) {
        args.emplace_back(arguments[k]);
    }
    std::ostringstream out;
    std::ostringstream err;
    const int status = rompack::run_on_streams(
        program, [&] { return args; }, program_named(program), out, err);
    results().out = out.str();
    results().err = err.str();
    return status;
}

// What the last run printed: standard output (0) or standard error (1).
EMSCRIPTEN_KEEPALIVE const char* web_output(int which) {
    return which == 0 ? results().out.c_str() : results().err.c_str();
}

// The blocks of the image at `path` as inspect::block_map gives them ("" for
// bytes of no mode, or no file).
EMSCRIPTEN_KEEPALIVE const char* web_blocks(const char* path) {
    const auto bytes = rompack::virtual_files::get(path);
    results().text = bytes ? rompack::inspect::block_map(rompack::inspect::read_image(*bytes)) : "";
    return results().text.c_str();
}

// One line of a list as it is typed: the message rompack gives for it, or ""
// when it passes. Line 1 (`first`) is the image's name; any other an entry,
// read from the folder `folder` of the list.
EMSCRIPTEN_KEEPALIVE const char* web_check_line(const char* line, int first, const char* folder) {
    const std::string text = line;
    const std::string list_folder = folder;
    std::ostringstream out;
    std::ostringstream err;
    const int status = rompack::run_on_streams(
        "rompack", [] { return std::vector<std::string>{}; },
        [&](const std::vector<std::string>&, std::ostream&, std::ostream&) {
            if (first != 0) {
                rompack::get_modus_and_updated_outputfile(text);
            } else {
                rompack::resolve_name(rompack::path::join(list_folder, text));
            }
            return 0;
        },
        out, err);
    results().text = status == 0 ? "" : out.str() + err.str();
    if (!results().text.empty() && results().text.back() == '\n') {
        results().text.pop_back();
    }
    return results().text.c_str();
}

}  // extern "C"
