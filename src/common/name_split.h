#pragma once

#include <string_view>

namespace rompack {

// A file name split at its last dot, as views of the name. The extension
// keeps its dot; it is empty when the name has no extension and a lone "."
// for a name such as "PROG.".
struct NameParts {
    std::string_view stem;
    std::string_view extension;
};

// Splits a single path component at its last dot. A dot that only dots stand
// before (".PROFILE", "..X") does not start an extension, and neither does a
// missing one: then the whole name is the stem. The parts view `name`, which
// must outlive them. Never throws.
NameParts split_name(std::string_view name);

}  // namespace rompack
