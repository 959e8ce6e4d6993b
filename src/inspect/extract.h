#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"
#include "inspect/image_check.h"
#include "inspect/rebuild.h"

namespace rompack::inspect {

// True for a name that can be written as one file inside a folder and stay
// there: not empty, not "." or "..", no '/' or '\', no control character.
bool is_safe_file_name(std::string_view name);

// What one run must never replace: the files it reads (its images, the list
// it compares with and that list's programs, by name and by identity, taken
// when the run starts) and the files it has written, across all its images.
class Safeguard {
  public:
    // Takes the identities of the files at `inputs` ("-" is standard input).
    // Raises std::bad_alloc.
    explicit Safeguard(const std::vector<std::string>& inputs);

    // Why `target` must not be written ("<target> is one of this run's
    // inputs", "<target> was written in this run already, from <what>",
    // "cannot tell whether <target> is one of this run's inputs"), or "".
    // Names compare as the platform compares them, files by identity, so
    // that neither another name nor a link nor the letter case on Windows
    // lets one through; where the system cannot tell a file's identity,
    // the target's or a file's it must protect, a target that exists is
    // refused. Raises std::bad_alloc.
    std::string refusal(const std::string& target) const;

    // Notes that `target` was written, from `what` (such as "entry 2 of A.ROM").
    void wrote(const std::string& target, std::string what);

  private:
    struct Known {
        std::string path;
        file_system::FileAt file;
        std::string what;  // "" for an input
    };
    std::vector<Known> known_;
};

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

// Writes each program of the image into `folder` (created if missing) as its
// name, with the length the rebuild gives, each file whole or not at all
// (written beside its name, then renamed); then, when the image can be
// rebuilt and every program was written, the rebuild's list file. Refuses,
// with a problem and without writing: names that are not safe or that the
// platform cannot hold as a plain file (on Windows a device name such as
// CON.COM, or a name with a colon), what `safeguard` refuses, and files
// already there unless `force` (then a file or link there is replaced, a
// link itself, never its target). A failure of the system is noted and the
// next program is tried. `source` names the image in what `safeguard` keeps.
// Raises std::bad_alloc.
Extraction extract_programs(const ImageReport& report, std::span<const std::uint8_t> image,
                            const Rebuild& rebuild, const std::string& folder, bool force,
                            std::string_view source, Safeguard& safeguard);

}  // namespace rompack::inspect
