#include "inspect/extract.h"

#include <algorithm>
#include <array>

#include "common/path.h"
#include "inspect/printable.h"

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

Safeguard::Safeguard(const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        known_.push_back({input, file_system::file_at(input), ""});
    }
}

std::string Safeguard::refusal(const std::string& target) const {
    const auto refused = [&](const Known& known) {
        return known.what.empty() ? target + " is one of this run's inputs"
                                  : target + " was written in this run already, from " + known.what;
    };
    for (const Known& known : known_) {
        if (file_system::same_path(known.path, target)) {
            return refused(known);
        }
    }
    // Nothing there: no file that must stay can be replaced.
    const file_system::FileAt file = file_system::file_at(target);
    if (!file.exists) {
        return "";
    }
    bool unknown = !file.identity;
    for (const Known& known : known_) {
        if (known.file.exists && !known.file.identity) {
            unknown = true;
        } else if (file.identity && known.file.identity && *file.identity == *known.file.identity) {
            return refused(known);
        }
    }
    // Where the system cannot tell, the file may be one that must stay.
    return unknown ? "cannot tell whether " + target + " is one of this run's inputs" : "";
}

void Safeguard::wrote(const std::string& target, std::string what) {
    known_.push_back({target, file_system::file_at(target), std::move(what)});
}

namespace {

// Writes one file as extract_programs does; gives "" or why it was not
// written, ending in `not_done` where no other words say so.
std::string write_one(const std::string& target, std::span<const std::uint8_t> bytes, bool force,
                      Safeguard& safeguard, std::string what, const std::string& not_done,
                      Extraction& extraction) {
    if (const std::string refusal = safeguard.refusal(target); !refusal.empty()) {
        return refusal + "; " + not_done;
    }
    const std::array<ByteView, 1> pieces{bytes};
    const file_system::WriteOutcome outcome = file_system::write_file_whole(target, pieces, force);
    if (outcome.existed) {
        return target + " exists; not overwritten without --force";
    }
    if (!outcome.failure.empty()) {
        extraction.failures.push_back(outcome.failure);
        return target + " could not be written; " + not_done;
    }
    safeguard.wrote(target, std::move(what));
    return "";
}

}  // namespace

Extraction extract_programs(const ImageReport& report, std::span<const std::uint8_t> image,
                            const Rebuild& rebuild, const std::string& folder, bool force,
                            std::string_view source, Safeguard& safeguard) {
    Extraction extraction;
    if (std::string failure = file_system::create_folders(path::normalize(folder));
        !failure.empty()) {
        extraction.failures.push_back(std::move(failure));
        extraction.problems.push_back("nothing extracted: the folder " + path::normalize(folder) +
                                      " could not be made");
        return extraction;
    }
    bool all_written = true;
    for (std::size_t k = 0; k < report.programs.size(); ++k) {
        const ProgramEntry& program = report.programs[k];
        const std::string label = "entry " + std::to_string(program.index) + ": ";
        if (!is_safe_file_name(program.name) || !file_system::is_plain_file_name(program.name)) {
            extraction.problems.push_back(label + "the name '" + printable(program.name) +
                                          "' is not safe to write; not extracted");
            all_written = false;
            continue;
        }
        const std::string target = path::join(folder, program.name);
        const std::uint64_t start = std::min<std::uint64_t>(program.offset, image.size());
        const std::uint64_t length =
            std::min<std::uint64_t>(rebuild.lengths[k], image.size() - start);
        const std::string why = write_one(
            target,
            image.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length)), force,
            safeguard, "entry " + std::to_string(program.index) + " of " + std::string(source),
            "not extracted", extraction);
        if (!why.empty()) {
            extraction.problems.push_back(label + why);
            all_written = false;
            continue;
        }
        extraction.written.push_back({program.index, target, length});
    }

    if (!rebuild.problem.empty()) {
        extraction.problems.push_back(rebuild.problem);
    } else if (!all_written) {
        extraction.problems.push_back("no list written, as not every program was extracted");
    } else {
        const std::string target = path::join(folder, rebuild.list_name);
        const auto* text = reinterpret_cast<const std::uint8_t*>(rebuild.list_text.data());
        const std::string why =
            write_one(target, {text, rebuild.list_text.size()}, force, safeguard,
                      "the list of " + std::string(source), "not written", extraction);
        if (!why.empty()) {
            extraction.problems.push_back("the list: " + why);
        } else {
            extraction.written.push_back({0, target, rebuild.list_text.size()});
        }
    }
    return extraction;
}

}  // namespace rompack::inspect
