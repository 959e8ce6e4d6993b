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

// What to add to "... matches no entry" (or, for a `name` that is no
// pattern, "no entry is named ...") where letter case is why: "; names are
// compared with letter case: 3 entries match '*.COM'" (the pattern in
// capitals, as such names mostly are; for a name, "...: entry 2 is named
// HELLO.COM"), or "" when no entry matches whatever the case.
std::string letter_case_hint(const std::vector<ProgramEntry>& programs, std::string_view pattern,
                             bool is_pattern = true);

// A warning for each entry whose name the machine cannot tell from an
// earlier entry's: the same name, or one that differs only in letter case;
// it names both entries, the earlier one the first such, which is the one
// the machine finds. Only for an entry that `chosen` shows (every one when
// it is empty).
std::vector<std::string> alike_names(const std::vector<ProgramEntry>& programs,
                                     const std::vector<bool>& chosen = {});

}  // namespace rompack::inspect
