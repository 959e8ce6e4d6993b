#pragma once

#include <string>
#include <string_view>

namespace rompack {

// The mode code and the path of the image to write, in that order.
struct ModusAndOutputfile {
    std::string modus;
    std::string outputfile;
};

// Reads the list's first line as the image's path (relative to the working
// directory), normalized, with ".ROM" appended unless its extension is exactly
// ".ROM"; the mode is the first in `modes` whose code begins the final
// component's stem. Raises InputError when no mode's code begins it.
ModusAndOutputfile get_modus_and_updated_outputfile(std::string_view outputfile);

}  // namespace rompack
