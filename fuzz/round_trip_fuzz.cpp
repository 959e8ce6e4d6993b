// The two programs as a user runs them, on the web page's files in memory:
// rompack packs a job, romdir compares the image (as it is, or damaged) with
// the job's list and extracts it with --json, --print writes a program as
// --extract wrote it, and rompack packs the list that romdir wrote.
// Whatever the job and the damage: the JSON document is whole, no file that
// romdir read changes, an identical image is said to be one, and a list that
// romdir writes gives the image it holds again, byte for byte. (What --diff
// makes of the damage is read_back_fuzz's.)
// A list that rompack refuses gives a document with the list's error.
// Then romdir's options are read from the rest of the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/romdir_options.h"
#include "fuzz_support.h"
#include "programs_on_files.h"

using namespace fuzz_programs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader reader{{data, size}};
    const ClearedAround cleared;
    const std::string modus = put_job(reader);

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
    const std::string read_back = read_back_of(image, reader);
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
        FUZZ_ASSERT(holds(path, bytes),
                    "romdir changed " + path + ", which it read\n" + extracted.out);
    }
    FUZZ_ASSERT(holds("READ.ROM", read_back), "romdir changed the image");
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
        FUZZ_ASSERT(holds(modus + "READ.ROM", std::string_view(read_back).substr(0, image.size())),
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
