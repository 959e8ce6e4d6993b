#pragma once

#include <string>
#include <string_view>

namespace rompack {

// The final component of an entry's joined path, which is the name stored in
// the directory, once it has passed the rules in this order: a stem of at most
// 8 characters, an extension of at most 3 after its dot, then 7-bit ASCII only.
// Raises InputError when the name breaks one of them, naming the first.
std::string resolve_name(std::string_view filepath);

}  // namespace rompack
