#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "inspect/image_check.h"

// The names in an image's directory as a user of the machine meets them:
// picked by a pattern, and told apart, or not, by its command line.
namespace rompack::inspect {

// True when `name`, as the directory stores it, matches `pattern`: '*'
// stands for any run of characters (none included), '?' for any one, every
// other character for itself, letter case counting. Never throws.
bool matches_pattern(std::string_view name, std::string_view pattern);

// A warning for each entry whose name the machine cannot tell from an
// earlier entry's: the same name, or one that differs only in letter case;
// it names both entries, the earlier one the first such, which is the one
// the machine finds. Raises std::bad_alloc.
std::vector<std::string> alike_names(const std::vector<ProgramEntry>& programs);

}  // namespace rompack::inspect
