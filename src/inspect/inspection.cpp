#include "inspect/inspection.h"

#include <algorithm>

#include "common/path.h"
#include "common/printable.h"
#include "files/file_names.h"
#include "inspect/block_map.h"
#include "inspect/compare.h"
#include "inspect/entry_names.h"
#include "inspect/report_text.h"

namespace rompack::inspect {

namespace {

// The files that extracting the chosen programs of the image into `folder`
// would write.
ExtractionPlan plan_files(const ImageReport& report, std::span<const std::uint8_t> image,
                          std::string_view path, const std::string& folder,
                          const std::vector<std::uint64_t>* true_lengths,
                          const std::vector<bool>& chosen) {
    ExtractionPlan plan;
    plan.folder = path::normalize(folder);
    plan.rebuild = plan_rebuild(report, image, path, true_lengths);
    for (std::size_t k = 0; k < report.programs.size(); ++k) {
        if (!chosen[k]) {
            plan.every_program = false;
            continue;
        }
        const ProgramEntry& program = report.programs[k];
        ProgramFile file;
        file.entry = program.index;
        if (program.offset >= image.size()) {
            // Nothing of it is in the image: no file, not even an empty one.
            file.failure = Failure{"its bytes lie beyond the end of the image"};
        } else if (may_write_file_named(program.name)) {
            // The name as the platform opens it (on Windows without trailing
            // dots and spaces), so that below a verbatim folder, where the
            // system drops nothing, the file gets the name it gets anywhere.
            const std::string& twin = plan.rebuild.folders[k];
            file.folder = twin.empty() ? "" : path::join(folder, twin);
            file.path =
                path::join(twin.empty() ? folder : file.folder, file_name_as_opened(program.name));
        } else {
            file.failure =
                Failure{"the name '" + printable(program.name) + "' is not safe to write"};
        }
        file.offset = std::min<std::uint64_t>(program.offset, image.size());
        file.length = std::min<std::uint64_t>(plan.rebuild.lengths[k], image.size() - file.offset);
        plan.programs.push_back(std::move(file));
    }
    plan.list_path = path::join(folder, plan.rebuild.list_name);
    return plan;
}

// Chooses the programs that any of `patterns` matches, all of them when
// there are none, and the program of each entry's number (#N) among them;
// gives a problem for each pattern that chooses none, and a note for each
// program named as a number is written.
std::vector<std::string> choose(Inspection& inspection, const std::vector<std::string>& patterns,
                                bool ignore_case) {
    const std::vector<ProgramEntry>& programs = inspection.report.programs;
    inspection.chosen.assign(programs.size(), patterns.empty());
    std::vector<std::string> unmatched;
    for (std::size_t at = 0; at < patterns.size(); ++at) {
        const std::string& pattern = patterns[at];
        // A pattern given again chooses nothing more, and is reported once.
        if (std::find(patterns.begin(), patterns.begin() + static_cast<std::ptrdiff_t>(at),
                      pattern) != patterns.begin() + static_cast<std::ptrdiff_t>(at)) {
            continue;
        }
        const std::optional<std::uint64_t> number = entry_number(pattern);
        bool matched = false;
        for (std::size_t k = 0; k < programs.size(); ++k) {
            if (number ? static_cast<std::uint64_t>(programs[k].index) == *number
                       : matches_pattern(programs[k].name, pattern, ignore_case)) {
                inspection.chosen[k] = true;
                matched = true;
            }
        }
        if (number) {
            for (std::string& note : numbers_named(programs, pattern)) {
                inspection.warnings.push_back(std::move(note));
            }
            if (!matched) {
                unmatched.push_back(no_such_entry(programs, pattern));
            }
        } else if (!matched) {
            unmatched.push_back("the pattern '" + printable(pattern) + "' matches no entry" +
                                (ignore_case ? "" : letter_case_hint(programs, pattern)));
        }
    }
    return unmatched;
}

}  // namespace

Inspection inspect_image(const ImageBytes& image, std::string_view path,
                         const InspectRequest& request) {
    Inspection inspection;
    inspection.report = image.report  ? *image.report
                        : image.whole ? read_image(image.bytes)
                                      : report_too_large(image.size, image.size_exact);
    inspection.report.source = image.source;
    // A read-back is compared, checked and extracted as the image it holds.
    const std::span<const std::uint8_t> bytes = image_part(inspection.report, image.bytes);
    if (request.list_failure) {
        inspection.comparison =
            Comparison{request.list, false, "", 0, "", std::nullopt, 0, request.list_failure};
    } else if (request.expected != nullptr) {
        inspection.comparison =
            compare_images(*request.expected, bytes, inspection.report, request.list);
    }
    // An image that the list gives has the list's true lengths, which the
    // image rounds to sectors: they decide its free blocks and what to extract.
    std::vector<std::uint64_t> true_lengths;
    if (inspection.comparison && inspection.comparison->identical) {
        inspection.report.blocks_free = request.expected->free_blocks;
        for (const FileContent& file : request.expected->placed) {
            true_lengths.push_back(file.content.size());
        }
    }
    inspection.blocks = map_blocks(inspection.report);
    inspection.unmatched = choose(inspection, request.only, request.ignore_case);
    for (std::string& warning :
         alike_names(inspection.report.programs,
                     request.only.empty() ? std::vector<bool>{} : inspection.chosen)) {
        inspection.warnings.push_back(std::move(warning));
    }
    if (request.folder) {
        inspection.plan =
            plan_files(inspection.report, bytes, path, *request.folder,
                       true_lengths.empty() ? nullptr : &true_lengths, inspection.chosen);
    }
    return inspection;
}

ProgramDoubts doubts_about(const Inspection& inspection, std::size_t k) {
    ProgramDoubts doubts;
    const ProgramEntry& program = inspection.report.programs[k];
    const ProgramFile& file = inspection.plan->programs[k];
    if (file.failure) {
        doubts.failure = Failure{"entry " + std::to_string(program.index) + ": " +
                                 file.failure->message + "; not extracted"};
    }
    const std::string label = "entry " + std::to_string(program.index);
    for (const std::string& problem : inspection.report.problems) {
        if (problem.starts_with(label + ":") ||
            problem.find("after " + label + " ") != std::string::npos) {
            doubts.problems.push_back(problem);
        }
    }
    const bool identical = inspection.comparison && inspection.comparison->identical;
    if (inspection.comparison && !identical) {
        doubts.problems.push_back(comparison_line(*inspection.comparison) +
                                  ", so its lengths are not the list's");
    }
    if (!identical && inspection.plan->rebuild.failure) {
        doubts.problems.push_back(inspection.plan->rebuild.failure->message +
                                  ", so its lengths are those the directory records");
    }
    return doubts;
}

}  // namespace rompack::inspect
