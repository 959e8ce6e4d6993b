#pragma once

#include <string>
#include <string_view>

namespace rompack {

// The final component of an entry's joined path, which is the name stored in
// the directory, once it has passed the rules in this order: a stem of at most
// 8 characters, an extension of at most 3 after its dot, then 7-bit ASCII only.
// Raises InputError "stem '{stem}' of '{name}' is longer than 8 characters",
// "extension '{extension}' of '{name}' is longer than 3 characters" or
// "only the first 128 ascii characters are allowed, '{name}' contains forbidden ones".
std::string resolve_name(std::string_view filepath);

}  // namespace rompack
