#include "input/name_rules.h"

#include "common/input_error.h"
#include "common/name_split.h"
#include "common/path.h"
#include "input/config.h"
#include "input/list_text.h"

namespace rompack {

std::string resolve_name(std::string_view filepath) {
    std::string name = path::final_component(filepath);
    const NameParts parts = split_name(name);
    if (character_count(parts.stem) > max_stem_size) {
        throw InputError("stem '" + parts.stem + "' of '" + name + "' is longer than " +
                         std::to_string(max_stem_size) + " characters");
    }
    // The extension is counted with its dot.
    if (character_count(parts.extension) > max_extension_size + 1) {
        throw InputError("extension '" + parts.extension.substr(1) + "' of '" + name +
                         "' is longer than " + std::to_string(max_extension_size) + " characters");
    }
    if (!is_ascii(name)) {
        throw InputError("only the first 128 ascii characters are allowed, '" + name +
                         "' contains forbidden ones");
    }
    return name;
}

}  // namespace rompack
