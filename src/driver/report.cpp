#include "driver/report.h"

#include <string>

namespace rompack {

// Texts are put together as strings, not in a string stream, which would
// swallow memory running out and give a line cut short.
std::string usage_line(std::string_view command) {
    std::string line = "Usage: ";
    line += command;
    line += " [input_file_list]\n";
    return line;
}

std::string success_report(std::string_view outputfile, std::size_t count, std::int64_t free_blocks,
                           const ModeConfig& config) {
    const std::int64_t kib = free_blocks * static_cast<std::int64_t>(config.padding_size) / 1024;
    // "programs" has no singular form here: scripts may match this text.
    std::string report = "'";
    report += outputfile;
    report += "' has successfully been created, containing " + std::to_string(count) +
              " programs.\nThere are " + std::to_string(free_blocks) + "/" +
              std::to_string(blocks_in_image(config)) + " blocks of " +
              std::to_string(config.padding_size) +
              " bytes still unused. (= " + std::to_string(kib) + " kiByte)\n";
    return report;
}

}  // namespace rompack
