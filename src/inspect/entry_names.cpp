/*
 * Finds programs by what a user typed, a name, a pattern or "#" and a number, and words the
 * messages for when that fails or is ambiguous. one_entry_named ties most of it together: it tries
 * entry_number first, compares names otherwise, and takes its explanations from numbers_named,
 * no_such_entry and letter_case_hint. matches_pattern serves whole patterns and the hints about
 * them. alike_names stands apart and warns of names that clash within one image. Nothing here
 * changes the programs; results are positions, flags or text.
 */
#include "inspect/entry_names.h"

#include <algorithm>

#include "common/joined.h"
#include "common/printable.h"

namespace rompack::inspect {

namespace {

// Folds ASCII letters only and ignores the locale, so other bytes compare as they are.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace

bool names_equal(std::string_view name, std::string_view text, bool ignore_case) {
    return ignore_case ? equal_ignoring_case(name, text) : name == text;
}

bool matches_pattern(std::string_view name, std::string_view pattern, bool ignore_case) {
    const auto same = [ignore_case](char a, char b) {
        return ignore_case ? upper(a) == upper(b) : a == b;
    };
    // Backtracking to the last '*' only: each one can only need to take one
    // character more, so this takes linear time but for '*'-rich patterns.
    std::size_t n = 0;
    // p is the place in the pattern, `star` the last '*' met, and star_name where the text it
    // covers currently ends. For "A*B" on "AXBB", the '*' first covers nothing, then "X"; B
    // matches the first B, but a B is left over, so the '*' grows to "XB" and the last B matches.
    std::size_t p = 0;
    std::size_t star = std::string_view::npos;
    std::size_t star_name = 0;
    while (n < name.size()) {
        // The pattern's '*' is a wildcard before it could match a '*' of the
        // name, which is an ordinary character there.
        if (p < pattern.size() && pattern[p] == '*') {
            // The '*' starts by covering nothing: p moves past it while n stays.
            star = p++;
            star_name = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++n;
            ++p;
        } else if (star != std::string_view::npos) {
            // On a mismatch, or when the pattern ends too early, the '*' takes one more character
            // and the rest of the pattern is tried again from there.
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    // The name is used up, so whatever is left of the pattern must be able to match nothing, which
    // only '*' can.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// The result begins with "; " so that it can follow a message that nothing matched, and is empty
// when ignoring case would not have helped either. It assumes that the comparison with letter case
// has already failed.
std::string letter_case_hint(const std::vector<ProgramEntry>& programs, std::string_view pattern,
                             bool is_pattern, bool offer_ignore_case) {
    const std::string lead = "; names are compared with letter case: ";
    const std::string tail = offer_ignore_case ? "; --ignore-case ignores it" : "";
    const auto named = [](const ProgramEntry& program) {
        return "entry " + std::to_string(program.index) + " is named " + printable(program.name);
    };
    // For a plain name, the first entry that differs only in case is enough of a hint.
    if (!is_pattern) {
        for (const ProgramEntry& program : programs) {
            if (equal_ignoring_case(program.name, pattern)) {
                return lead + named(program) + tail;
            }
        }
        return "";
    }
    const auto in_case = [](std::string_view text, char (*change)(char)) {
        std::string changed(text);
        std::transform(changed.begin(), changed.end(), changed.begin(), change);
        return changed;
    };
    // Both sides are put in capitals, so this finds what the pattern would match whatever the
    // case.
    const std::string capitals = in_case(pattern, upper);
    std::vector<const ProgramEntry*> found;
    for (const ProgramEntry& program : programs) {
        if (matches_pattern(in_case(program.name, upper), capitals)) {
            found.push_back(&program);
        }
    }
    if (found.empty()) {
        return "";
    }
    // The pattern in capitals or in small letters, where that matches every
    // one of them, as such names mostly are; else the names themselves.
    for (const std::string& other : {capitals, in_case(pattern, lower)}) {
        // The names keep their own case here, since the suggested pattern has to work as typed.
        // For "*.com" with A.COM and B.COM, "*.COM" matches both and is offered; with A.COM and
        // b.com neither form matches both, so the names are listed.
        if (std::all_of(found.begin(), found.end(),
                        [&](const ProgramEntry* p) { return matches_pattern(p->name, other); })) {
            return lead + count_of(found.size(), "entry", "entries") +
                   (found.size() == 1 ? " matches '" : " match '") + printable(other) + "'" + tail;
        }
    }
    if (found.size() == 1) {
        return lead + named(*found.front()) + tail;
    }
    std::string names;
    constexpr std::size_t most = 3;
    for (std::size_t k = 0; k < std::min(found.size(), most); ++k) {
        names += (k == 0 ? "" : ", ") + printable(found[k]->name);
    }
    return lead + count_of(found.size(), "entry", "entries") +
           " match it whatever the case: " + names + (found.size() > most ? ", ..." : "") + tail;
}

// "#12" gives 12 and "#007" gives 7, while "#" alone and "#1a" are not numbers and give nothing,
// which leaves them to be taken as names. "#0" is a number too, though entries count from 1.
std::optional<std::uint64_t> entry_number(std::string_view text) {
    if (text.size() < 2 || text.front() != '#' ||
        !std::all_of(text.begin() + 1, text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::uint64_t number = 0;
    // The cap also prevents overflow however many digits there are: "#99999" goes 9, 99, 999,
    // 1000, 1000.
    for (const char c : text.substr(1)) {
        // Past any entry's number it stays past: no such entry.
        number = std::min<std::uint64_t>(number * 10 + static_cast<std::uint64_t>(c - '0'), 1000);
    }
    return number;
}

std::string no_such_entry(const std::vector<ProgramEntry>& programs, std::string_view number) {
    std::string used;
    bool from_one = true;
    for (std::size_t k = 0; k < programs.size(); ++k) {
        // Stays true only while the indexes run 1, 2, 3 without a hole, which lets the message
        // give a range. Indexes 1, 2, 3 read "entries 1 to 3 are used"; 1 and 3 read "the entries
        // used are 1, 3".
        from_one = from_one && programs[k].index == static_cast<int>(k + 1);
        used += (k == 0 ? "" : ", ") + std::to_string(programs[k].index);
    }
    const std::string lead = "no entry " + std::string(number) + ": ";
    if (programs.empty()) {
        return lead + "no entry is used";
    }
    if (programs.size() == 1) {
        return lead + "only entry " + used + " is used";
    }
    if (from_one) {
        return lead + "entries 1 " + (programs.size() == 2 ? "and " : "to ") +
               std::to_string(programs.size()) + " are used";
    }
    return lead + "the entries used are " + used;
}

// A program may itself be named "#2", and such text is read as a number first. Each note gives the
// number by which that program can be reached instead. The comparison is exact, as `number` has no
// letters when it comes from entry_number.
std::vector<std::string> numbers_named(const std::vector<ProgramEntry>& programs,
                                       std::string_view number) {
    std::vector<std::string> notes;
    for (const ProgramEntry& program : programs) {
        if (program.name == number) {
            notes.push_back(std::string(number) + " is an entry's number; entry " +
                            std::to_string(program.index) + ", named " + std::string(number) +
                            ", is #" + std::to_string(program.index));
        }
    }
    return notes;
}

// `chosen` runs parallel to `programs`, and empty means that all are chosen. Only the later entry
// of a pair has to be chosen; the earlier one is named in the warning even if it is not.
std::vector<std::string> alike_names(const std::vector<ProgramEntry>& programs,
                                     const std::vector<bool>& chosen) {
    std::vector<std::string> warnings;
    // Each entry with the first one before it of the same name, else with
    // the first one whose name differs only in letter case.
    for (std::size_t j = 1; j < programs.size(); ++j) {
        if (!chosen.empty() && !chosen[j]) {
            continue;  // not shown: nothing to warn of
        }
        const ProgramEntry& second = programs[j];
        const auto earlier = [&](auto alike) -> const ProgramEntry* {
            for (std::size_t k = 0; k < j; ++k) {
                if (alike(programs[k].name, second.name)) {
                    return &programs[k];
                }
            }
            return nullptr;
        };
        const auto entries = [&](const ProgramEntry& first) {
            return "entries " + std::to_string(first.index) + " and " +
                   std::to_string(second.index);
        };
        // Exact twins are looked for over all earlier entries before case is ignored. With A.COM,
        // a.com and a.com, the third entry is paired with the second, not the first. Each entry
        // gives one warning at most.
        if (const ProgramEntry* first =
                earlier([](std::string_view a, std::string_view b) { return a == b; })) {
            warnings.push_back(entries(*first) + " are both named " + printable(first->name) +
                               ": the machine finds only the first");
        } else if (const ProgramEntry* twin = earlier(equal_ignoring_case)) {
            warnings.push_back(entries(*twin) + " are named " + printable(twin->name) + " and " +
                               printable(second.name) +
                               ", alike but for letter case: the machine finds only the first");
        }
    }
    return warnings;
}

namespace {

// "1, 2 and 3", "#1, #2 or #3": the entries `named` of `programs`.
std::string entries_of(const std::vector<ProgramEntry>& programs,
                       const std::vector<std::size_t>& named, std::string_view mark,
                       std::string_view last) {
    std::vector<std::string> numbers;
    for (const std::size_t k : named) {
        numbers.push_back(std::string(mark) + std::to_string(programs[k].index));
    }
    return listed(numbers, last);
}

}  // namespace

// Gives the position in `programs`, not the entry's number, and only when exactly one entry fits.
// Otherwise the reason is appended to `said`, which is never cleared here and may also gain a
// warning when the search succeeds.
std::optional<std::size_t> one_entry_named(const std::vector<ProgramEntry>& programs,
                                           const std::string& name, bool ignore_case,
                                           std::string_view verb, std::vector<std::string>& said,
                                           bool offer_ignore_case) {
    const std::optional<std::uint64_t> number = entry_number(name);
    std::vector<std::size_t> named;
    for (std::size_t k = 0; k < programs.size(); ++k) {
        // Text that reads as a number is compared with indexes alone, so ignore_case has no effect
        // on it.
        if (number ? static_cast<std::uint64_t>(programs[k].index) == *number
                   : names_equal(programs[k].name, name, ignore_case)) {
            named.push_back(k);
        }
    }
    if (number) {
        for (const std::string& note : numbers_named(programs, name)) {
            said.push_back("warning: " + note);
        }
    }
    if (named.empty()) {
        // The hint about letter case is added only where case was what counted: not for a number,
        // nor when it was already ignored.
        said.push_back(number ? no_such_entry(programs, name)
                       : ignore_case
                           ? "no entry is named " + printable(name) + " whatever the case"
                           : "no entry is named " + printable(name) +
                                 letter_case_hint(programs, name, false, offer_ignore_case));
        return std::nullopt;
    }
    // Rather than pick one silently, the message lists the numbers in the "#" form that this
    // function accepts, such as "#1 or #3".
    if (named.size() > 1) {
        said.push_back("entries " + entries_of(programs, named, "", " and ") +
                       (named.size() == 2 ? " are both named " : " are all named ") +
                       printable(name) + (ignore_case ? " whatever the case" : "") + "; " +
                       std::string(verb) +
                       " one by its number: " + entries_of(programs, named, "#", " or "));
        return std::nullopt;
    }
    return named.front();
}

}  // namespace rompack::inspect
