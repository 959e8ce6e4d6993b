#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/output.h"
#include "driver/romdir_options.h"
#include "inspect/inspection.h"

namespace rompack {

// What romdir found in its images, in their order, and its exit status.
struct RomdirRun {
    std::vector<inspect::ImageListing> listings;
    int status = 0;
};

// Does the work of romdir's options on each image, after the list of
// --compare was read: reads the image, inspects it, and with --extract
// writes its programs and list through the file layer; calls `each` with
// each listing as soon as it is done. The status is 0 when every image is
// sound (and identical, and wholly extracted), 1 when any has a problem or
// differs, 2 when an image could not be read or a file not be written
// ("romdir: <what>: <reason>" on `err`, and the next one is tried). Never
// writes over a file that the run reads: the images, the list and its
// program files, nor standard output when it is one of those. Raises
// InputError when the list is wrong, SystemError when it cannot be read
// (with --json neither, as the document then holds the list's error, and
// the status is 1 or 2) and when standard output is one of the files read.
// With `plan_bytes`, each program's bytes are planned as --extract would
// write them (the plan's offsets and lengths) without --extract too.
RomdirRun inspect_images(const RomdirOptions& options, Output& err,
                         const std::function<void(const inspect::ImageListing&)>& each = {},
                         bool plan_bytes = false);

// One run of romdir: the command line, then inspect_images, printing each
// listing on `out` as it is done, or all of them as one JSON document with
// --json. Gives the exit status: inspect_images's, or 2 for a wrong command
// line (the usage on `err`). Raises what inspect_images raises.
int run_romdir(const std::vector<std::string>& args, Output& out, Output& err);

}  // namespace rompack
