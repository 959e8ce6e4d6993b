#include "pack/pack_text.h"

#include <string>

#include "input/config.h"

namespace rompack {

// Texts are put together as strings, not in a string stream, which would
// swallow memory running out and give a line cut short.
std::string success_report(const Packed& packed) {
    const ModeConfig config = get_config(packed.modus);
    const std::int64_t free_blocks = packed.free_blocks;
    const std::int64_t kib = free_blocks * static_cast<std::int64_t>(config.padding_size) / 1024;
    // "programs" has no singular form here: scripts may match this text.
    std::string report = "'";
    report += packed.outputfile;
    report += "' has successfully been created, containing " + std::to_string(packed.count) +
              " programs.\nThere are " + std::to_string(free_blocks) + "/" +
              std::to_string(blocks_in_image(config)) + " blocks of " +
              std::to_string(config.padding_size) +
              " bytes still unused. (= " + std::to_string(kib) + " kiByte)\n";
    return report;
}

}  // namespace rompack
