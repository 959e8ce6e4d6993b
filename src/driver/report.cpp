#include "driver/report.h"

namespace rompack {

std::string usage_line(std::string_view command) {
    return "Usage: " + std::string(command) + " [input_file_list]\n";
}

std::string success_report(std::string_view outputfile, std::size_t count, std::int64_t free_blocks,
                           const ModeConfig& config) {
    const std::uint64_t initial = blocks_in_image(config);
    const std::int64_t kib = free_blocks * static_cast<std::int64_t>(config.padding_size) / 1024;
    // "programs" has no singular form here: scripts may match this text.
    return "'" + std::string(outputfile) + "' has successfully been created, containing " +
           std::to_string(count) + " programs.\n" + "There are " + std::to_string(free_blocks) +
           "/" + std::to_string(initial) + " blocks of " + std::to_string(config.padding_size) +
           " bytes still unused. (= " + std::to_string(kib) + " kiByte)\n";
}

}  // namespace rompack
