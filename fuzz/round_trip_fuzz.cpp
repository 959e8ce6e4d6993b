// The two programs as a user runs them, on the web page's files in memory:
// rompack packs a job, romdir compares the image (as it is, or damaged) with
// the job's list and extracts it with --json, and rompack packs the list that
// romdir wrote. Whatever the job and the damage: the JSON document is whole,
// no file that romdir read changes, an identical image is said to be one,
// --diff finds that the damaged one holds the image exactly when it does
// (as it is, or followed by erased bytes or repeats of it, as a larger chip
// reads back), and a list that romdir writes gives the image it holds again,
// byte for byte.
// A list that rompack refuses gives a document with the list's error.
// Then romdir's options are read from the rest of the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/file_content.h"
#include "driver/program.h"
#include "driver/romdir_options.h"
#include "driver/romdir_run.h"
#include "driver/run.h"
#include "fuzz_support.h"
#include "platform/web/virtual_files.h"

namespace {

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

Ran run(const std::vector<std::string>& args) {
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
std::string file(const std::string& path) {
    const auto bytes = rompack::virtual_files::get(path);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size())
                 : "(none)";
}

void put(const std::string& path, const std::string& bytes) {
    Bytes copy(bytes.size());
    if (!bytes.empty()) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
    }
    rompack::virtual_files::put(path, std::move(copy));
}

// Every file whose path starts with `prefix`, with its bytes.
std::map<std::string, std::string> files_under(const std::string& prefix) {
    std::map<std::string, std::string> found;
    for (const std::string& path : rompack::virtual_files::files()) {
        if (path.compare(0, prefix.size(), prefix) == 0) {
            found[path] = file(path);
        }
    }
    return found;
}

bool is_whole_document(const std::string& json) {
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
std::string program_bytes(Reader& reader) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader reader{{data, size}};
    // Empty before and after: a run that leaves files in memory looks like
    // a leak to libFuzzer, which then runs it again to find one.
    rompack::virtual_files::clear();
    struct ClearedAfter {
        ~ClearedAfter() { rompack::virtual_files::clear(); }
    } cleared_after;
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

    const Ran packed = run({"rompack", "job/list.txt"});
    if (packed.status != 0) {
        // A document all the same, with the list's error for the image.
        put("X.ROM", std::string(262144, '\0'));
        const Ran listed = run({"romdir", "--json", "--compare", "job/list.txt", "X.ROM"});
        FUZZ_ASSERT(is_whole_document(listed.out), listed.out);
        FUZZ_ASSERT(listed.out.find("\"error\": ") != std::string::npos, listed.out);
        FUZZ_ASSERT(listed.status == std::max(packed.status, 1), packed.out + packed.err);
        return 0;
    }
    const std::string image = file(modus + "JOB.ROM");
    FUZZ_ASSERT(image.size() == (modus == "M049" ? 524288u : 262144u), "image size");

    // The image as read back: as it was, or with bytes changed or added.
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
    // A change may have put back what was there.
    const bool damaged = read_back != image;
    put("READ.ROM", read_back);

    // Into a folder of its own, or into the job's own folder, where every
    // program is an input.
    const std::uint8_t how = reader.next();
    const std::string folder = (how & 1) != 0 ? "job" : "out";
    std::vector<std::string> args{"romdir",       "--json",    "--compare",
                                  "job/list.txt", "--extract", folder};
    if ((how & 2) != 0) {
        args.push_back("--force");
    }
    args.push_back("READ.ROM");
    const auto inputs = files_under("job/");
    const Ran extracted = run(args);
    FUZZ_ASSERT(is_whole_document(extracted.out), extracted.out);
    for (const auto& [path, bytes] : inputs) {
        FUZZ_ASSERT(file(path) == bytes,
                    "romdir changed " + path + ", which it read\n" + extracted.out);
    }
    FUZZ_ASSERT(file("READ.ROM") == read_back, "romdir changed the image");
    if (!damaged) {
        FUZZ_ASSERT(extracted.out.find("\"identical\": true") != std::string::npos, extracted.out);
    }
    // --print --force writes what --extract wrote (but for two of one name,
    // which --print refuses): for one entry of those written, chosen by the
    // input, as each --print reads the image and the list again.
    const std::string written = "{\"entry\": ";
    std::size_t at = extracted.out.find(written);
    for (std::uint8_t skip = reader.next() % 64; skip > 0 && at != std::string::npos; --skip) {
        const std::size_t next = extracted.out.find(written, at + 1);
        at = next == std::string::npos ? extracted.out.find(written) : next;
    }
    if (at != std::string::npos) {
        const std::size_t path_at = extracted.out.find("\"path\": \"", at) + 9;
        const std::string path =
            extracted.out.substr(path_at, extracted.out.find('"', path_at) - path_at);
        const std::string name = path.substr(path.rfind('/') + 1);
        // Not when escaped in the document, or not written after all.
        const bool there =
            path.find('\\') == std::string::npos && rompack::virtual_files::get(path);
        const Ran printed = there ? run({"romdir", "--compare", "job/list.txt", "--force",
                                         "--print", name, "READ.ROM"})
                                  : Ran{};
        if (there && printed.err.find("are both named") == std::string::npos) {
            FUZZ_ASSERT(printed.out == file(path),
                        "--print " + name + " differs from what --extract wrote\n" + printed.err);
        }
    }

    // The read-back holds the image exactly when no byte of it changed and
    // the bytes added after it, if any, are erased or repeat it, as a chip
    // larger than the image reads back.
    const std::string added = read_back.substr(image.size());
    bool erased_or_repeated = added.find_first_not_of('\xFF') == std::string::npos;
    if (!erased_or_repeated) {
        erased_or_repeated = true;
        for (std::size_t k = 0; k < added.size(); ++k) {
            erased_or_repeated = erased_or_repeated && added[k] == image[k % image.size()];
        }
    }
    const bool holds = read_back.compare(0, image.size(), image) == 0 && erased_or_repeated;
    const Ran compared = run({"romdir", "--diff", modus + "JOB.ROM", "READ.ROM"});
    FUZZ_ASSERT(compared.status == (holds ? 0 : 1), compared.out + compared.err);
    const std::string rebuild_list = folder + "/READ.list";
    if (rompack::virtual_files::get(rebuild_list)) {
        // A list only once every program was written, which none of the
        // job's files can have been: a name that ends in a dot ("PROG.") is
        // stored without it, and its program is written beside the file.
        for (const auto& [path, bytes] : inputs) {
            FUZZ_ASSERT(
                extracted.out.find("\"path\": \"" + path + "\", \"length\"") == std::string::npos,
                "a list written, and a program written over " + path + "\n" + extracted.out);
        }
        const Ran rebuilt = run({"rompack", rebuild_list});
        FUZZ_ASSERT(rebuilt.status == 0, rebuilt.out + rebuilt.err + "\n" + file(rebuild_list));
        // The image that READ.ROM holds: a read-back's first bytes.
        FUZZ_ASSERT(file(modus + "READ.ROM") == read_back.substr(0, image.size()),
                    "the rebuilt image differs\n" + file(rebuild_list));
    }

    // romdir's options from the rest of the input: words between NULs.
    std::vector<std::string> words{"romdir"};
    std::string word;
    while (!reader.done()) {
        const char c = static_cast<char>(reader.next());
        if (c == '\0') {
            words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (words.size() > 1 || !word.empty()) {
        words.push_back(word);
        const rompack::Expected<rompack::RomdirOptions> parsed = rompack::parse_romdir_args(words);
        if (parsed && !parsed->help && !parsed->version) {
            const rompack::RomdirOptions& options = *parsed;
            FUZZ_ASSERT(!options.images.empty(), "no image, and no error");
            FUZZ_ASSERT(!options.force || options.extract || options.print,
                        "--force without --extract or --print");
            FUZZ_ASSERT(!options.diff || options.images.size() == 2, "--diff without two images");
        }
    }
    return 0;
}
