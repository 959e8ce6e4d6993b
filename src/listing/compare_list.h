#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/output.h"
#include "image/build_image.h"
#include "inspect/extract.h"

// The list file that images are compared with, read as rompack reads it.
namespace rompack::inspect {

// The list to compare with: the image it gives and the files read for it,
// or, when its failure is kept, the message that the text would print
// instead, and the exit status it gives (1 for the input's fault, 2 for the
// system's).
struct CompareList {
    std::optional<BuiltImage> image;
    std::vector<std::string> read;  // the list and its program files
    std::shared_ptr<const Failure> failure;
    int status = 0;
};

// The message of the list `list`, as romdir says it when it checks no image
// for it: "the list <list>: <message>; no image was checked".
std::string list_says(const std::string& list, const std::string& message);

// Reads the list at `list` (nothing without one) and builds its image as
// rompack would. Raises InputError as list_says says rompack's message, and
// SystemError as the list or a program cannot be read; with `keep_failure`
// neither, the failure is kept (a system's also said as "romdir: <reason>" on
// `err`).
CompareList read_compare_list(const std::optional<std::string>& list, bool keep_failure,
                              Output& err);

// What must not be written in this run: the `images` and the list's files.
// Raises SystemError when standard output is one of them, before anything
// is written there.
Safeguard guard_inputs(const std::vector<std::string>& images, const CompareList& list);

}  // namespace rompack::inspect
