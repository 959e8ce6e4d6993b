#include "support/rebuilt.h"

#include <algorithm>

#include "common/input_error.h"
#include "common/path.h"
#include "common/system_error.h"
#include "image/build_image.h"
#include "input/list_file.h"
#include "input/list_text.h"
#include "input/name_rules.h"

namespace rompack::testing {

Rebuilt rebuild_with_rompack(const inspect::ImageReport& report,
                             std::span<const std::uint8_t> image, const inspect::Rebuild& rebuild) {
    Rebuilt rebuilt;
    try {
        const std::string list = path::join("out", rebuild.list_name);
        const ListPlan plan = plan_list(list, split_list_lines(rebuild.list_text, list));
        std::vector<FileContent> contents;
        for (const std::string& entry : plan.entry_paths) {
            const std::string name = resolve_name(entry);
            const auto program =
                std::find_if(report.programs.begin(), report.programs.end(),
                             [&](const inspect::ProgramEntry& p) { return p.name == name; });
            if (program == report.programs.end()) {
                rebuilt.refusal = entry + " does not exist or is not a file";
                return rebuilt;
            }
            const auto start = image.begin() + static_cast<std::ptrdiff_t>(program->offset);
            const auto length = static_cast<std::ptrdiff_t>(
                rebuild.lengths[static_cast<std::size_t>(program - report.programs.begin())]);
            contents.push_back({name, Bytes(start, start + length), unplaced_sector});
        }
        const BuiltImage built = build_image(plan.modus, std::move(contents));
        rebuilt.bytes = built.bytes();
        rebuilt.free_blocks = built.free_blocks;
    } catch (const InputError& error) {
        rebuilt.refusal = error.message();
    } catch (const SystemError& error) {
        rebuilt.refusal = error.message();
    }
    return rebuilt;
}

std::string check_rebuild(const inspect::ImageReport& report, std::span<const std::uint8_t> image,
                          const inspect::Rebuild& rebuild, std::int64_t free_blocks) {
    const Rebuilt rebuilt = rebuild_with_rompack(report, image, rebuild);
    if (!rebuilt.refusal.empty()) {
        return "rompack refuses the list: " + rebuilt.refusal;
    }
    const auto difference =
        std::mismatch(rebuilt.bytes.begin(), rebuilt.bytes.end(), image.begin(), image.end());
    if (difference.first != rebuilt.bytes.end() || difference.second != image.end()) {
        return "the rebuilt image differs at offset " +
               std::to_string(difference.first - rebuilt.bytes.begin());
    }
    if (rebuilt.free_blocks != free_blocks) {
        return "rompack reports " + std::to_string(rebuilt.free_blocks) + " free blocks, not " +
               std::to_string(free_blocks);
    }
    return "";
}

std::int64_t free_blocks_as_read(const BuiltImage& built, const std::string& modus) {
    std::vector<FileContent> padded = built.placed;
    Bytes& last = padded.back().content;
    const std::size_t whole = (last.size() + 4095) / 4096 * 4096;
    if (whole == last.size() || (last.size() + 127) / 128 * 128 != whole) {
        return built.free_blocks;  // the directory tells this length from the padded one
    }
    last.resize(whole, 0);
    for (FileContent& file : padded) {
        file.starting_sector = unplaced_sector;
    }
    try {
        const BuiltImage other = build_image(modus, std::move(padded));
        return other.bytes() == built.bytes() ? other.free_blocks : built.free_blocks;
    } catch (const InputError&) {
        return built.free_blocks;
    }
}

}  // namespace rompack::testing
