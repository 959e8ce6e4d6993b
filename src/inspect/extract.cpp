#include "inspect/extract.h"

#include <algorithm>
#include <array>

#include "files/reason.h"

namespace rompack::inspect {

Safeguard::Safeguard(const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        known_.push_back({input, ""});
        by_name_.try_emplace(file_system::path_key(input), known_.size() - 1);
    }
}

std::size_t Safeguard::IdentityHash::operator()(const file_system::FileIdentity& identity) const {
    return std::hash<std::uint64_t>()(identity.number * 0x9E3779B97F4A7C15u ^ identity.volume);
}

void Safeguard::look_up_identities() const {
    for (; looked_up_ < known_.size(); ++looked_up_) {
        const file_system::FileAt file = file_system::file_at(known_[looked_up_].path);
        if (!file) {
            unknown_ = unknown_ != 0 ? unknown_ : file.failure().error;
        } else if (*file) {
            by_identity_.try_emplace(**file, looked_up_);
        }
    }
}

Outcome Safeguard::refusal(const std::string& target) const {
    const auto refused = [&](const Known& known) {
        return Failure{known.what.empty()
                           ? target + " is one of this run's inputs"
                           : target + " was written in this run already, from " + known.what};
    };
    if (const auto named = by_name_.find(file_system::path_key(target)); named != by_name_.end()) {
        return refused(known_[named->second]);
    }
    // Nothing there: no file that must stay can be replaced.
    const file_system::FileAt file = file_system::file_at(target);
    if (file && !*file) {
        return {};
    }
    // Standard output on a file that this run would replace: what is said
    // there would go into a file that is gone.
    if (file) {
        if (!standard_output_) {
            standard_output_ = file_system::standard_output_file();
        }
        const file_system::FileAt& output = *standard_output_;
        if (output && *output && **file == **output) {
            return Failure{target + " is this run's standard output"};
        }
    }
    look_up_identities();
    if (file) {
        if (const auto same = by_identity_.find(**file); same != by_identity_.end()) {
            return refused(known_[same->second]);
        }
    }
    // Where the system cannot tell, the file may be one that must stay.
    if (const int unknown = file ? unknown_ : file.failure().error; unknown != 0) {
        return Failure{"cannot tell whether " + target + " is one of this run's inputs", unknown};
    }
    return {};
}

Outcome Safeguard::standard_output_refusal() const {
    // Only a file known to be one of the inputs is refused: standard output
    // whose identity the system cannot tell (a terminal of the host's under
    // wine) is written, as every ordinary run would be stopped otherwise.
    const file_system::FileAt output = file_system::standard_output_file();
    if (!output || !*output) {
        return {};
    }
    for (const Known& known : known_) {
        if (!known.what.empty()) {
            continue;
        }
        const file_system::FileAt kept = file_system::file_at(known.path);
        if (kept && *kept && **kept == **output) {
            return Failure{"standard output is " +
                           (known.path == "-" ? "the file on standard input" : known.path) +
                           ", one of this run's inputs"};
        }
    }
    return {};
}

void Safeguard::wrote(const std::string& target, std::string what) {
    known_.push_back({target, std::move(what)});
    by_name_.try_emplace(file_system::path_key(target), known_.size() - 1);
}

namespace {

// Writes one file as write_programs does; gives why it was not written,
// ending in `not_done` where no other words say so.
Outcome write_one(const std::string& target, std::span<const std::uint8_t> bytes, bool force,
                  Safeguard& safeguard, std::string what, const std::string& not_done,
                  file_system::FoldersToForce& folders, Extraction& extraction) {
    if (Outcome refusal = safeguard.refusal(target)) {
        // The system could not answer: a failure, with its reason.
        if (refusal->error != 0) {
            extraction.failures.push_back(with_reason({refusal->message}, refusal->error));
        }
        return Failure{refusal->message + "; " + not_done};
    }
    const std::array<ByteView, 1> pieces{bytes};
    file_system::WriteOutcome outcome =
        file_system::write_file_whole(target, pieces, force, &folders);
    if (outcome.existed) {
        if (outcome.failure) {
            extraction.failures.push_back(std::move(outcome.failure->message));
        }
        return Failure{target + " exists; not overwritten without --force"};
    }
    if (outcome.failure) {
        extraction.failures.push_back(std::move(outcome.failure->message));
        if (outcome.in_place) {
            // Its folder is forced with the others all the same.
            safeguard.wrote(target, std::move(what));
            return Failure{target + " was written, but could not be closed"};
        }
        return Failure{target + " could not be written; " + not_done};
    }
    safeguard.wrote(target, std::move(what));
    return {};
}

// Takes the file written at `path` off what was written, and says why:
// "entry 2: out/A.COM <why>".
void unwritten(const std::string& path, const std::string& why, Extraction& extraction) {
    const auto written = std::find_if(extraction.written.begin(), extraction.written.end(),
                                      [&](const WrittenFile& file) { return file.path == path; });
    if (written == extraction.written.end()) {
        return;
    }
    extraction.problems.push_back((written->entry == 0
                                       ? std::string("the list: ")
                                       : "entry " + std::to_string(written->entry) + ": ") +
                                  path + why);
    extraction.written.erase(written);
}

// Forces the folders of the files written, each once, before any is said to
// be written: a file whose folder could not be forced is a problem, not
// written, and so is the one its folder was forced through that could not
// be closed.
void force_folders(file_system::FoldersToForce& folders, Extraction& extraction,
                   std::string_view kept_for_later = {}) {
    for (file_system::FoldersToForce::Forced& forced : folders.force(kept_for_later)) {
        if (!forced.failure) {
            continue;
        }
        extraction.failures.push_back(std::move(forced.failure->message));
        if (forced.forced) {
            unwritten(forced.paths.front(),
                      " was written and forced to the disk, but could not be closed", extraction);
            continue;
        }
        for (const std::string& path : forced.paths) {
            unwritten(path,
                      " was written, but a power cut may undo it, as its folder could not be "
                      "forced to the disk",
                      extraction);
        }
    }
}

// Writes the files of the plan, each in place, their folders left to
// `folders`: each program whose name may be written (a twin's own folder
// made first), then the list where it may be.
void write_each(const ExtractionPlan& plan, std::span<const std::uint8_t> image, bool force,
                std::string_view source, Safeguard& safeguard, file_system::FoldersToForce& folders,
                Extraction& extraction) {
    bool all_written = true;
    for (const ProgramFile& program : plan.programs) {
        const std::string label = "entry " + std::to_string(program.entry) + ": ";
        Outcome why = program.failure;
        if (!why && !program.folder.empty()) {
            if (file_system::WriteOutcome made = file_system::create_folders(program.folder);
                made.failure) {
                extraction.failures.push_back(std::move(made.failure->message));
                why = Failure{"the folder " + program.folder +
                              (made.in_place ? " was made, but a power cut may undo it"
                                             : " could not be made")};
            }
        }
        if (!why) {
            why = write_one(program.path,
                            image.subspan(static_cast<std::size_t>(program.offset),
                                          static_cast<std::size_t>(program.length)),
                            force, safeguard,
                            "entry " + std::to_string(program.entry) + " of " + std::string(source),
                            "not extracted", folders, extraction);
        } else {
            why->message += "; not extracted";
        }
        if (why) {
            extraction.problems.push_back(label + why->message);
            all_written = false;
            continue;
        }
        extraction.written.push_back({program.entry, program.path, program.length});
    }

    if (!plan.every_program) {
        return;  // only the programs asked for, and no list of them
    }
    // The list only once every program is on the disk: a twin's folder is
    // forced now; the list's own folder, which the list goes into, after it.
    if (all_written && !plan.rebuild.failure) {
        const std::size_t before = extraction.written.size();
        force_folders(folders, extraction, plan.list_path);
        all_written = extraction.written.size() == before;
    }
    if (plan.rebuild.failure) {
        extraction.problems.push_back(plan.rebuild.failure->message);
    } else if (!all_written) {
        extraction.problems.push_back("no list written, as not every program was extracted");
    } else {
        const std::string& text = plan.rebuild.list_text;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        if (Outcome why = write_one(plan.list_path, {bytes, text.size()}, force, safeguard,
                                    "the list of " + std::string(source), "not written", folders,
                                    extraction)) {
            extraction.problems.push_back("the list: " + why->message);
        } else {
            extraction.written.push_back({0, plan.list_path, text.size()});
        }
    }
}

}  // namespace

Extraction write_programs(const ExtractionPlan& plan, std::span<const std::uint8_t> image,
                          bool force, std::string_view source, Safeguard& safeguard) {
    Extraction extraction;
    if (file_system::WriteOutcome folder = file_system::create_folders(plan.folder);
        folder.failure) {
        extraction.failures.push_back(std::move(folder.failure->message));
        extraction.problems.push_back(
            "nothing extracted: the folder " + plan.folder +
            (folder.in_place ? " was made, but a power cut may undo it" : " could not be made"));
        return extraction;
    }
    file_system::FoldersToForce folders;
    write_each(plan, image, force, source, safeguard, folders, extraction);
    force_folders(folders, extraction);
    return extraction;
}

}  // namespace rompack::inspect
