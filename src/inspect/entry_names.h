#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/image_check.h"

// The names in an image's directory as a user of the machine meets them:
// picked by a pattern, and told apart, or not, by its command line.
namespace rompack::inspect {

// True when `name`, as the directory stores it, matches `pattern`: '*'
// stands for any run of characters (none included), '?' for any one, every
// other character for itself, letter case counting unless `ignore_case`
// (then the ASCII letters a to z are A to Z, as mtools and the machine's own
// tools take names). Never throws.
bool matches_pattern(std::string_view name, std::string_view pattern, bool ignore_case = false);

// True when `name` is `text`, letter case counting unless `ignore_case`.
bool names_equal(std::string_view name, std::string_view text, bool ignore_case);

// What to add to "... matches no entry" (or, for a `name` that is no
// pattern, "no entry is named ...") where letter case is why, each word of it
// true: "; names are compared with letter case: 3 entries match '*.COM'" (the
// pattern in capitals or in small letters, where that matches every entry
// that the pattern matches whatever the case), "...: entry 2 is named
// HELLO.COM" (for one), "...: 2 entries match it whatever the case:
// GAME.BAS, game.bas" (for more, the first three named), each ending in
// "; --ignore-case ignores it" where `offer_ignore_case`, or "" when no entry
// matches whatever the case.
std::string letter_case_hint(const std::vector<ProgramEntry>& programs, std::string_view pattern,
                             bool is_pattern = true, bool offer_ignore_case = true);

// The entry's number that `text` gives in the form #N (the listing's
// column "#", N its digits), which no name can be taken for, as every
// program can be chosen by its number; nothing for text of any other form.
// A number past any entry's is some number past it.
std::optional<std::uint64_t> entry_number(std::string_view text);

// Why no program has the entry `number` (as given, "#7"): "no entry #7:
// entries 1 to 3 are used" (or "only entry 1 is used", "the entries used are
// 1, 2, 5", "no entry is used").
std::string no_such_entry(const std::vector<ProgramEntry>& programs, std::string_view number);

// A note for each program named as the number `number` ("#3") is written,
// which that form does not choose: "#3 is an entry's number; entry 5, named
// #3, is #5".
std::vector<std::string> numbers_named(const std::vector<ProgramEntry>& programs,
                                       std::string_view number);

// A warning for each entry whose name the machine cannot tell from an
// earlier entry's: the same name, or one that differs only in letter case;
// it names both entries, the earlier one the first such, which is the one
// the machine finds. Only for an entry that `chosen` shows (every one when
// it is empty).
std::vector<std::string> alike_names(const std::vector<ProgramEntry>& programs,
                                     const std::vector<bool>& chosen = {});

// The one entry of `programs` (its place there) that `name` names, by its
// name or by its number (#N), or nothing when it names none or more than
// one; what is to be said of it is added to `said`: why it names none, that
// several are named so, with "; <verb> one by its number: #1 or #3", and a
// warning for each program named as the number is written. The letter
// case's hint offers --ignore-case where `offer_ignore_case`.
std::optional<std::size_t> one_entry_named(const std::vector<ProgramEntry>& programs,
                                           const std::string& name, bool ignore_case,
                                           std::string_view verb, std::vector<std::string>& said,
                                           bool offer_ignore_case = true);

}  // namespace rompack::inspect
