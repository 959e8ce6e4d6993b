#include "inspect/entry_names.h"

#include <algorithm>

#include "inspect/printable.h"

namespace rompack::inspect {

namespace {

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace

bool matches_pattern(std::string_view name, std::string_view pattern) {
    // Backtracking to the last '*' only: each one can only need to take one
    // character more, so this takes linear time but for '*'-rich patterns.
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t star = std::string_view::npos;
    std::size_t star_name = 0;
    while (n < name.size()) {
        // The pattern's '*' is a wildcard before it could match a '*' of the
        // name, which is an ordinary character there.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_name = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

std::string letter_case_hint(const std::vector<ProgramEntry>& programs, std::string_view pattern,
                             bool is_pattern) {
    const std::string lead = "; names are compared with letter case: ";
    if (!is_pattern) {
        for (const ProgramEntry& program : programs) {
            if (equal_ignoring_case(program.name, pattern)) {
                return lead + "entry " + std::to_string(program.index) + " is named " +
                       printable(program.name);
            }
        }
        return "";
    }
    // Whatever the letter case: both in capitals.
    std::string capitals(pattern);
    std::transform(capitals.begin(), capitals.end(), capitals.begin(), upper);
    const auto count = std::count_if(programs.begin(), programs.end(), [&](const ProgramEntry& p) {
        std::string name = p.name;
        std::transform(name.begin(), name.end(), name.begin(), upper);
        return matches_pattern(name, capitals);
    });
    if (count == 0) {
        return "";
    }
    return lead + std::to_string(count) + (count == 1 ? " entry matches '" : " entries match '") +
           printable(capitals) + "'";
}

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

}  // namespace rompack::inspect
