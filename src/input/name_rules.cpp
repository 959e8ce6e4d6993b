#include "input/name_rules.h"

#include <initializer_list>

#include "common/input_error.h"
#include "common/name_split.h"
#include "common/path.h"
#include "input/config.h"
#include "input/list_text.h"

namespace rompack {

namespace {

// The pieces as one string, allocated once: a name can be as long as a list's
// line, and the message holds it twice.
std::string joined(std::initializer_list<std::string_view> pieces) {
    std::size_t size = 0;
    for (const std::string_view piece : pieces) {
        size += piece.size();
    }
    std::string text;
    text.reserve(size);
    for (const std::string_view piece : pieces) {
        text += piece;
    }
    return text;
}

}  // namespace

std::string resolve_name(std::string_view filepath) {
    std::string name = path::final_component(filepath);
    const NameParts parts = split_name(name);
    if (character_count(parts.stem) > max_stem_size) {
        throw InputError(joined({"stem '", parts.stem, "' of '", name, "' is longer than ",
                                 std::to_string(max_stem_size), " characters"}));
    }
    // The extension is counted with its dot.
    if (character_count(parts.extension) > max_extension_size + 1) {
        throw InputError(
            joined({"extension '", std::string_view(parts.extension).substr(1), "' of '", name,
                    "' is longer than ", std::to_string(max_extension_size), " characters"}));
    }
    if (!is_ascii(name)) {
        throw InputError(joined({"only the first 128 ascii characters are allowed, '", name,
                                 "' contains forbidden ones"}));
    }
    return name;
}

}  // namespace rompack
