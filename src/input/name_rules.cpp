#include "input/name_rules.h"

#include "common/error.h"
#include "common/joined.h"
#include "common/name_split.h"
#include "common/path.h"
#include "input/config.h"
#include "input/list_text.h"

namespace rompack {

std::string resolve_name(std::string_view filepath) {
    // Views, as a name that breaks the rules can be as long as a list's line.
    const std::string_view name = path::final_component_view(filepath);
    const NameParts parts = split_name(name);
    if (character_count(parts.stem) > max_stem_size) {
        throw InputError(joined({"stem '", parts.stem, "' of '", name, "' is longer than ",
                                 std::to_string(max_stem_size), " characters"}));
    }
    // The extension is counted with its dot.
    if (character_count(parts.extension) > max_extension_size + 1) {
        throw InputError(
            joined({"extension '", parts.extension.substr(1), "' of '", name, "' is longer than ",
                    std::to_string(max_extension_size), " characters"}));
    }
    if (!is_ascii(name)) {
        throw InputError(joined({"only the first 128 ascii characters are allowed, '", name,
                                 "' contains forbidden ones"}));
    }
    return std::string(name);
}

}  // namespace rompack
