#pragma once

#include <string>

#include "plan/plan.h"

// romdir --plan in words.
namespace rompack {

// The plan as text: the list's mode, image and count of programs, a table of
// each program's length and blocks, the directory's block and the blocks in
// all; then rompack's verdict, and where it refuses the list, by how many
// entries or blocks the programs miss, the fewest to leave out (the first
// ten named) and whether each other mode holds them. Only the verdict for a
// list that could not be sized.
std::string plan_text(const Plan& plan);

}  // namespace rompack
