#pragma once

// The two programs as a user runs them, on the web page's files in memory,
// for the fuzz targets that run them whole: a job of program files made from
// the input, the runs, and the files they leave.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_content.h"
#include "driver/program.h"
#include "driver/romdir_run.h"
#include "driver/run.h"
#include "fuzz_support.h"
#include "platform/web/virtual_files.h"

namespace fuzz_programs {

using rompack::Bytes;

// The next byte of the input, 0 past its end.
struct Reader {
    std::span<const std::uint8_t> input;
    std::size_t at = 0;
    std::uint8_t next() { return at < input.size() ? input[at++] : 0; }
    bool done() const { return at >= input.size(); }
};

struct Ran {
    int status;
    std::string out;
    std::string err;
};

inline Ran run(const std::vector<std::string>& args) {
    rompack::StringOutput out;
    rompack::StringOutput err;
    const rompack::Program program = args.front() == "romdir"
                                         ? rompack::Program(rompack::run_romdir)
                                         : rompack::Program(rompack::run_rompack);
    const int status = rompack::run_on_streams(
        args.front(), [&] { return args; }, program, out, err);
    return {status, out.str(), err.str()};
}

// Copies as a whole (by memcpy): a copy byte by byte would be counted by
// the instrumentation at each byte of an image.
inline std::string file(const std::string& path) {
    const auto bytes = rompack::virtual_files::get(path);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size())
                 : "(none)";
}

inline void put(const std::string& path, const std::string& bytes) {
    Bytes copy(bytes.size());
    if (!bytes.empty()) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
    }
    rompack::virtual_files::put(path, std::move(copy));
}

// Every file whose path starts with `prefix`, with its bytes.
inline std::map<std::string, std::string> files_under(const std::string& prefix) {
    std::map<std::string, std::string> found;
    for (const std::string& path : rompack::virtual_files::files()) {
        if (path.compare(0, prefix.size(), prefix) == 0) {
            found[path] = file(path);
        }
    }
    return found;
}

inline bool is_whole_document(const std::string& json) {
    return json.size() >= 3 && json.compare(0, 1, "[") == 0 &&
           json.compare(json.size() - 2, 2, "]\n") == 0;
}

// Names that reach the corners of the rules: case twins, a name two entries
// store alike, no extension, an empty one, too long, not a file.
constexpr const char* odd_names[] = {
    "HELLO.COM", "hello.com",     "sub/HELLO.COM", "README", "PROG.", ".PROFILE", "A.B.C",
    "..",        "LONGNAME1.COM", "A.COMX",        "sub",    "X",     "Z.Z"};

// A program's bytes: a length near a boundary of sectors, blocks and
// clusters, random bytes, and often zeros at the end, as padded programs have.
inline std::string program_bytes(Reader& reader) {
    static constexpr std::size_t bases[] = {0, 128, 4096, 8192, 16384, 20480, 32768, 65536};
    static constexpr int nudges[] = {-129, -128, -127, -1, 0, 1, 127, 128, 129};
    const std::uint8_t shape = reader.next();
    const long length =
        static_cast<long>(bases[shape & 7]) + nudges[(shape >> 3) % 9] + (shape >> 7) * 4096;
    std::string bytes(static_cast<std::size_t>(std::max(length, 0L)), '\0');
    fill_bytes(bytes, reader.next());
    const std::size_t zeros = std::min<std::size_t>(reader.next() % 200, bytes.size());
    std::fill(bytes.end() - static_cast<std::ptrdiff_t>(zeros), bytes.end(), '\0');
    return bytes;
}

// True when the file at `path` holds exactly `bytes`, compared where it
// lies, without a copy of it.
inline bool holds(const std::string& path, std::string_view bytes) {
    const auto held = rompack::virtual_files::get(path);
    return held && held->size() == bytes.size() &&
           (bytes.empty() || std::memcmp(held->data(), bytes.data(), bytes.size()) == 0);
}

// Puts a job made from the input into job/: its list job/list.txt, of mode
// M048 or M049, and up to 32 or 64 program files, mostly P0.BIN, P1.BIN ...
// and now and then one of odd_names. Gives the mode.
inline std::string put_job(Reader& reader) {
    const std::uint8_t choices = reader.next();
    const std::string modus = (choices & 1) != 0 ? "M049" : "M048";
    const std::size_t count = 1 + reader.next() % ((choices & 1) != 0 ? 65 : 33);
    std::string list = modus + "JOB\n";
    for (std::size_t k = 0; k < count && !reader.done(); ++k) {
        const std::uint8_t pick = reader.next();
        const std::string name =
            pick < 224 ? "P" + std::to_string(k) + ".BIN" : odd_names[pick % std::size(odd_names)];
        put("job/" + name, program_bytes(reader));
        list += name + "\n";
    }
    put("job/list.txt", list);
    return modus;
}

// The image as read back, made from the input: as it was, or with bytes
// changed, or one added past its end.
inline std::string read_back_of(const std::string& image, Reader& reader) {
    std::string read_back = image;
    const std::uint8_t changes = reader.next() % 8;
    for (std::uint8_t k = 0; k < changes && !reader.done(); ++k) {
        std::size_t offset = 0;
        for (int b = 0; b < 3; ++b) {
            offset = offset << 8 | reader.next();
        }
        const char value = static_cast<char>(reader.next());
        if (offset % 64 == 63) {
            read_back.push_back(value);  // one byte too many
        } else {
            read_back[offset % read_back.size()] = value;
        }
    }
    return read_back;
}

// Empties the files before and after a run of the target: a run that leaves
// files in memory looks like a leak to libFuzzer, which then runs it again
// to find one.
struct ClearedAround {
    ClearedAround() { rompack::virtual_files::clear(); }
    ~ClearedAround() { rompack::virtual_files::clear(); }
    ClearedAround(const ClearedAround&) = delete;
    ClearedAround& operator=(const ClearedAround&) = delete;
};

}  // namespace fuzz_programs
