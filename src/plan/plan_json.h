#pragma once

#include <string_view>

#include "common/output.h"
#include "plan/plan.h"

// romdir --plan --json: the plan as one JSON document.
namespace rompack {

// Writes on `out` one object: list, fits (rompack writes the image), refusal
// (its message, or null), image, mode, programs (entry, name, path, length,
// blocks), fit (fits, blocks, blocks_total, directory_in_fill, blocks_over,
// blocks_free, null unless they fit), leave_out (the entries' numbers), rest
// (the fit of the others, or null) and other_modes (mode and its fit); for
// a list that could not be sized, image, mode, programs and fit null.
void write_plan(Output& out, const Plan& plan);

// Writes on `out` the object of a list that could not be read: list, error.
void write_plan_failure(Output& out, std::string_view list, std::string_view error);

}  // namespace rompack
