#pragma once

#include <string>
#include <vector>

#include "common/file_content.h"
#include "image/build_image.h"

namespace rompack::testing {

// A job that rompack accepts: a mode and the lengths of its program files.
struct Job {
    const char* label;
    const char* modus;
    std::vector<std::size_t> lengths;
};

// Jobs that reach the corners of the format: empty programs, whole blocks and
// clusters, a full M048 image with the directory in the last fill, 32 and 64
// programs, the largest single program.
std::vector<Job> valid_jobs();

// Program files named F0.C, F1.C, ... of the given lengths, filled with
// pattern bytes whose last byte is never zero.
std::vector<FileContent> programs_of_lengths(const std::vector<std::size_t>& lengths);

// The image of the worked example: HELLO.COM of 300 bytes and BIG.BAS of 20000,
// in mode M048, as rompack writes it.
BuiltImage worked_example();

// An M048 image of programs of 100 bytes with these names, in this order.
Bytes build_image_of_names(const std::vector<std::string>& names);

}  // namespace rompack::testing
