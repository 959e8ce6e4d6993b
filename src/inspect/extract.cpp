#include "inspect/extract.h"

#include <algorithm>
#include <array>
#include <map>

#include "common/file_system.h"
#include "common/path.h"
#include "inspect/listing.h"

namespace rompack::inspect {

bool is_safe_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || b < 0x20 || b == 0x7F;
    });
}

std::vector<std::string> extract_programs(const ImageReport& report,
                                          std::span<const std::uint8_t> image,
                                          const std::string& folder, bool force) {
    std::vector<std::string> problems;
    file_system::create_folders(path::normalize(folder));
    std::map<std::string, int> written;  // name -> the entry it came from
    for (const ProgramEntry& program : report.programs) {
        const std::string label = "entry " + std::to_string(program.index) + ": ";
        if (!is_safe_file_name(program.name) || !file_system::is_plain_file_name(program.name)) {
            problems.push_back(label + "the name '" + printable(program.name) +
                               "' is not safe to write; not extracted");
            continue;
        }
        if (const auto earlier = written.find(program.name); earlier != written.end()) {
            problems.push_back(label + program.name + " was already extracted from entry " +
                               std::to_string(earlier->second) + "; not extracted");
            continue;
        }
        const std::string target = path::join(folder, program.name);
        const std::uint64_t start = std::min<std::uint64_t>(program.offset, image.size());
        const std::uint64_t end =
            std::min<std::uint64_t>(program.offset + program.recorded_length, image.size());
        const std::array<file_system::ByteView, 1> data{image.subspan(start, end - start)};
        if (force) {
            file_system::remove_file(target);
        }
        if (!file_system::create_new_file(target, data)) {
            problems.push_back(label + target + " exists; not overwritten without --force");
            continue;
        }
        written.emplace(program.name, program.index);
    }
    return problems;
}

}  // namespace rompack::inspect
