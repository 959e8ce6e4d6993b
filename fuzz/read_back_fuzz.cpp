// An image as a programmer reads it back, on the web page's files in memory:
// rompack packs a job, the image is damaged (bytes changed, one added past
// its end) or not, and romdir --diff, which reads it as a read-back and
// diagnoses what differs, says that it holds the image exactly when it does:
// no byte of it changed, and what follows it, if anything, is erased or
// repeats it, as a chip larger than the image reads back. Its text names
// both files, and --diff --json gives one whole document.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "programs_on_files.h"

using namespace fuzz_programs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader reader{{data, size}};
    const ClearedAround cleared;
    const std::string modus = put_job(reader);
    if (run({"rompack", "job/list.txt"}).status != 0) {
        return 0;  // no image: what romdir says of the list is the round trip's
    }
    const std::string image = file(modus + "JOB.ROM");
    std::string read_back = read_back_of(image, reader);
    // Now and then the rest of a larger chip: erased, or the image again.
    if (const std::uint8_t rest = reader.next(); rest % 4 == 1) {
        read_back += std::string(image.size(), '\xFF');
    } else if (rest % 4 == 2) {
        read_back += image;
    }
    put("READ.ROM", read_back);

    const std::string added = read_back.substr(image.size());
    bool erased_or_repeated = added.find_first_not_of('\xFF') == std::string::npos;
    if (!erased_or_repeated) {
        erased_or_repeated = true;
        for (std::size_t k = 0; k < added.size() && erased_or_repeated; ++k) {
            erased_or_repeated = added[k] == image[k % image.size()];
        }
    }
    const bool holds_image = read_back.compare(0, image.size(), image) == 0 && erased_or_repeated;
    const bool as_json = (reader.next() & 1) != 0;
    std::vector<std::string> args{"romdir", "--diff", modus + "JOB.ROM", "READ.ROM"};
    if (as_json) {
        args.insert(args.begin() + 1, "--json");
    }
    const Ran compared = run(args);
    FUZZ_ASSERT(compared.status == (holds_image ? 0 : 1), compared.out + compared.err);
    FUZZ_ASSERT(compared.err.empty(), compared.err);
    if (as_json) {
        FUZZ_ASSERT(compared.out.size() > 2 && compared.out.front() == '{' &&
                        compared.out.compare(compared.out.size() - 2, 2, "}\n") == 0,
                    compared.out);
    } else {
        FUZZ_ASSERT(compared.out.find("READ.ROM") != std::string::npos, compared.out);
    }
    FUZZ_ASSERT(holds("READ.ROM", read_back), "romdir changed the read-back");
    return 0;
}
