/*
 * Finds the last dot and the first character that is not a dot, and cuts only when that character
 * comes first: "A.B.C" gives "A.B" and ".C".
 */
#include "common/name_split.h"

namespace rompack {

NameParts split_name(std::string_view name) {
    const auto dot = name.rfind('.');
    const auto first_other = name.find_first_not_of('.');
    if (dot == std::string_view::npos || first_other == std::string_view::npos ||
        first_other > dot) {
        return {name, {}};
    }
    return {name.substr(0, dot), name.substr(dot)};
}

}  // namespace rompack
