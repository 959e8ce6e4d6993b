#include "driver/report.h"

#include <sstream>

namespace rompack {

std::string usage_line(std::string_view command) {
    std::ostringstream line;
    line << "Usage: " << command << " [input_file_list]\n";
    return line.str();
}

std::string success_report(std::string_view outputfile, std::size_t count, std::int64_t free_blocks,
                           const ModeConfig& config) {
    const std::int64_t kib = free_blocks * static_cast<std::int64_t>(config.padding_size) / 1024;
    // "programs" has no singular form here: scripts may match this text.
    std::ostringstream report;
    report << "'" << outputfile << "' has successfully been created, containing " << count
           << " programs.\n"
           << "There are " << free_blocks << "/" << blocks_in_image(config) << " blocks of "
           << config.padding_size << " bytes still unused. (= " << kib << " kiByte)\n";
    return report.str();
}

}  // namespace rompack
