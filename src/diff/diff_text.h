#pragma once

#include <string>

#include "diff/diff.h"

// romdir --diff in words.
namespace rompack::inspect {

// The verdict as text: a line for each file as romdir lists it, its problems
// (the first 20 and how many more, unless `all_problems`), a line for each
// change, and a last line that says whether they are the same (or hold the
// same image, and what a read-back holds past it), or where their bytes
// differ.
std::string text_diff(const DiffSide& old_image, const DiffSide& new_image,
                      const DiffVerdict& verdict, bool all_problems = false);

}  // namespace rompack::inspect
