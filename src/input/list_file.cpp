#include "input/list_file.h"

#include <string_view>
#include <unordered_set>

#include "common/error.h"
#include "common/invariant.h"
#include "common/joined.h"
#include "common/path.h"
#include "files/file_system.h"
#include "input/config.h"
#include "input/list_text.h"
#include "input/name_rules.h"
#include "input/output_name.h"

namespace rompack {

ListPlan plan_list(std::string_view list, const ListLines& lines, bool any_count) {
    if (lines.count == 0) {
        throw InputError("output file missing in " + std::string(list));
    }
    if (lines.count == 1) {
        throw InputError("no input files were specified in " + std::string(list));
    }
    ModusAndOutputfile output = get_modus_and_updated_outputfile(lines.kept.front());
    const ModeConfig config = get_config(output.modus);

    const std::size_t count = lines.count - 1;
    if (count > config.max_number_of_files && !any_count) {
        throw InputError(std::to_string(count) + " entries are more than the " +
                         std::to_string(config.max_number_of_files) + " allowed");
    }
    // No more lines than were kept get here.
    ROMPACK_INVARIANT(lines.kept.size() == lines.count);
    std::unordered_set<std::string_view> seen;
    for (std::size_t k = 1; k < lines.count; ++k) {
        if (!seen.insert(lines.kept[k]).second) {
            throw InputError("entries of " + std::string(list) + " are not unique");
        }
    }

    ListPlan plan{std::move(output.outputfile), std::move(output.modus), {}};
    const std::string folder = path::parent(list);
    plan.entry_paths.reserve(count);
    for (std::size_t k = 1; k < lines.count; ++k) {
        plan.entry_paths.push_back(path::join(folder, lines.kept[k]));
    }
    return plan;
}

namespace {

// The list file's plan, and which file it is. With `planned`, of as many
// entries as a plan sizes.
std::pair<ListPlan, std::optional<file_system::FileIdentity>> read_list(const std::string& list,
                                                                        bool planned) {
    // The lines are views of the list's bytes, which go once the plan holds
    // what it needs: a list costs its size in memory, and only once.
    const std::optional<file_system::FileRead> read =
        file_system::read_file(list, "cannot read list file", largest_list_file);
    if (!read) {
        throw SystemError("cannot read list file " + list + ": it is larger than " +
                          std::to_string(largest_list_file / (1024 * 1024)) + " MiB (" +
                          std::to_string(largest_list_file) + " bytes)");
    }
    const std::string_view text(reinterpret_cast<const char*>(read->bytes.data()),
                                read->bytes.size());
    const std::size_t kept = 1 + (planned ? largest_planned_list : largest_number_of_files);
    const ListLines lines = split_list_lines(text, list, kept);
    if (planned && lines.count > kept) {
        throw InputError(std::to_string(lines.count - 1) + " entries are more than the " +
                         std::to_string(largest_planned_list) + " that a plan sizes");
    }
    return {plan_list(list, lines, planned), read->identity};
}

}  // namespace

ListContents get_file_contents(std::string_view input_file_list) {
    const std::string list = path::normalize(input_file_list);
    auto [plan, list_identity] = read_list(list, false);

    ListContents result{
        std::move(plan.outputfile), std::move(plan.modus), {}, {}, {}, list_identity, {}};
    result.contents.reserve(plan.entry_paths.size());
    result.program_identities.reserve(plan.entry_paths.size());
    // The programs' bytes alone can be no more than an image holds: once they
    // are more, every later program is judged by its size, and none is read,
    // so that a run holds no more than an image's worth of programs.
    std::uint64_t room = get_config(result.modus).final_file_size;
    for (const std::string& entry_path : plan.entry_paths) {
        ListEntry entry = read_entry(entry_path, result.unread_lengths.empty() ? room : 0);
        result.program_identities.push_back(entry.file.identity);
        if (entry.file.bytes && result.unread_lengths.empty()) {
            room -= entry.file.size;
            result.contents.push_back(
                {std::move(entry.name), std::move(*entry.file.bytes), unplaced_sector});
        } else {
            result.unread_lengths.push_back(entry.file.size);
        }
    }
    result.program_paths = std::move(plan.entry_paths);
    return result;
}

ListEntry read_entry(const std::string& entry_path, std::uint64_t read_at_most) {
    std::string name = resolve_name(entry_path);
    std::optional<file_system::RegularFile> file =
        file_system::read_regular_file(entry_path, "cannot read program file", read_at_most);
    if (!file) {
        throw InputError(joined({entry_path, " does not exist or is not a file"}));
    }
    return {std::move(name), std::move(*file)};
}

ListSizes get_file_sizes(std::string_view input_file_list) {
    const std::string list = path::normalize(input_file_list);
    ListPlan plan = read_list(list, true).first;
    ListSizes sizes{std::move(plan.outputfile), std::move(plan.modus), {}};
    for (std::string& entry_path : plan.entry_paths) {
        ListEntry entry = read_entry(entry_path, 0);
        sizes.programs.push_back({std::move(entry_path), std::move(entry.name), entry.file.size});
    }
    return sizes;
}

}  // namespace rompack
