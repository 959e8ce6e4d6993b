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
// ".ROM"; the mode is "M048" or "M049" by the prefix of the final component's
// stem. Raises InputError "output file has to begin with one element in
// ['M048', 'M049']" for any other stem.
ModusAndOutputfile get_modus_and_updated_outputfile(std::string_view outputfile);

}  // namespace rompack
