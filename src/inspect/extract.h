#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/error.h"
#include "files/file_system.h"
#include "inspect/inspection.h"

// Writing what an inspection planned: the one part of romdir's work on an
// image that touches the disk, through the file layer.
namespace rompack::inspect {

// A file that an extraction wrote.
struct WrittenFile {
    int entry = 0;  // the program's entry, 0 for the list file
    std::string path;
    std::uint64_t length = 0;
};

// What extracting one image did.
struct Extraction {
    std::vector<WrittenFile> written;   // in entry order, the list file last
    std::vector<std::string> problems;  // what was not written and why
    std::vector<std::string> failures;  // "cannot ... <path>: <reason>": the system failed
};

// What one run must never replace: the files it reads (its images, the list
// it compares with and that list's programs, by name and by identity) and the
// files it has written, across all its images. Identities are taken when
// they are first needed, when a target or standard output is a file already
// there: before that nothing of the run's can have replaced an input, as
// every write was checked by name, and a target that is not there is none.
class Safeguard {
  public:
    // Keeps the files at `inputs` ("-" is standard input).
    explicit Safeguard(const std::vector<std::string>& inputs);

    // Why `target` must not be written: it is one of this run's inputs, it
    // was written in this run already, it is the file standard output writes
    // to ("romdir -x out IMAGE > out/A.COM", whose listing would go into the
    // file replaced), or the system cannot tell whether it is one of the
    // first two (the failure then keeps the system's error). Names compare as
    // the platform compares them, files by identity, so that neither another
    // name nor a link nor the letter case on Windows lets one through; where
    // the system cannot tell a file's identity, the target's or a file's it
    // must protect, a target that exists is refused.
    Outcome refusal(const std::string& target) const;

    // Notes that `target` was written, from `what` (such as "entry 2 of A.ROM").
    void wrote(const std::string& target, std::string what);

    // Why standard output must not be written: it is a file on the disk that
    // is one of this run's inputs, as `cat` refuses to write into what it
    // reads (`1<> IMAGE`, `>> IMAGE`): "standard output is <path>, one of
    // this run's inputs". Where the system cannot tell an identity, nothing
    // is refused.
    Outcome standard_output_refusal() const;

    // Why standard output must not be written when this run writes the file
    // at `target` in place of the one there: it is that file, and what is
    // said there would go into the file replaced ("standard output is
    // <target>, the image this run writes", with `what` "the image this run
    // writes"). Where the system cannot tell, nothing is refused.
    Outcome standard_output_refusal(const std::string& target, std::string_view what) const;

  private:
    struct Known {
        std::string path;
        std::string what;  // "" for an input
    };
    struct IdentityHash {
        std::size_t operator()(const file_system::FileIdentity& identity) const;
    };
    // Looks up the files of the known paths not looked up yet, each once,
    // and keeps the first failure to tell one.
    void look_up_identities() const;

    std::vector<Known> known_;
    // Each known path by its key (file_system::path_key), the first of equals;
    // and each known file by its identity, once looked up (the first
    // `looked_up_` of known_), with the error of the first look that failed:
    // each is found without going through the others, so that a run of many
    // files costs as many looks.
    std::unordered_map<std::string, std::size_t> by_name_;
    mutable std::unordered_map<file_system::FileIdentity, std::size_t, IdentityHash> by_identity_;
    mutable std::size_t looked_up_ = 0;
    mutable int unknown_ = 0;
    // Standard output's file, once a target that is there was judged.
    mutable std::optional<file_system::FileAt> standard_output_;
};

// Writes the files of `plan` for the image `image`: the folder (created if
// missing), each program whose name may be written (a twin's own folder made
// first), by the write protocol (files/file_system.h), each folder forced to
// the disk once, after its files; then, when every program was chosen, the
// image can be rebuilt and every program is on the disk (a twin's folder
// forced first), the rebuild's list file. What `safeguard` refuses is not
// written, nor a file already there unless `force` (then a file or link
// there is replaced, a link itself, never its target); each is a problem.
// A failure of the system is noted and the next file is tried. `source`
// names the image in what `safeguard` keeps.
Extraction write_programs(const ExtractionPlan& plan, std::span<const std::uint8_t> image,
                          bool force, std::string_view source, Safeguard& safeguard);

}  // namespace rompack::inspect
