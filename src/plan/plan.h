#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/fit.h"
#include "input/list_file.h"

// romdir --plan: what a list file's programs take of its image, before
// rompack is run on it. Here are the mode's request (a list file) and its
// result; the words and the JSON that show it are beside it (plan_text.h,
// plan_json.h).
namespace rompack {

// rompack's own verdict on the list: its refusal, or the free blocks of the
// image it writes.
struct Verdict {
    std::optional<std::string> refusal;
    std::int64_t blocks_free = 0;
};

// What the plan found: the verdict, and, where the list could be sized, its
// programs, their fit in each mode and what to leave out.
struct Plan {
    std::string list;
    Verdict verdict;
    // Why the programs were not sized where the verdict does not say it:
    // "5000 entries are more than the 4096 that a plan sizes".
    std::optional<std::string> unplanned;
    std::optional<ListSizes> sizes;
    std::vector<std::uint64_t> lengths;
    Fit fit;  // in the list's mode
    std::vector<std::size_t> leave_out;
    Fit rest;  // of the programs not left out
    std::vector<std::pair<std::string, Fit>> other_modes;
};

// Reads the list file `list` and its programs as rompack does and judges
// them as rompack does (its own message when it refuses them), then sizes
// them: each program's blocks, the blocks in all against the mode's, and,
// when they do not fit, the fewest programs to leave out for the rest to
// fit, and whether each other mode holds them all. Writes no file. Raises
// SystemError as rompack would fail: the list or a program cannot be read.
Plan make_plan(const std::string& list);

}  // namespace rompack
