/*
 * Judges names by their text alone, combining a byte check that is the same everywhere with the
 * platform layer's own rules, which may_write_file_named joins.
 */
#include "files/file_names.h"

#include <algorithm>
#include <string>

#include "common/path.h"
#include "platform/file_calls.h"

namespace rompack {

bool platform_can_name(std::string_view path) {
    return file_system::platform::can_name(std::string(path));
}

bool stays_in_its_folder(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters, refusing every UTF-8 name beyond ASCII.
        const auto b = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || b < 0x20 || b == 0x7F;
    });
}

bool may_write_file_named(std::string_view name) {
    // With no root ("C:", "\\", "/") in front, every character is the name's.
    const std::string text(name);
    const std::string opened = file_system::platform::name_as_opened(text);
    // "C:" has no slash, so only the root test stops it.
    return stays_in_its_folder(name) && path::root(text).empty() && !opened.empty() &&
           opened != "." && opened != ".." && file_system::platform::can_name(text);
}

std::string file_name_as_opened(std::string_view name) {
    return file_system::platform::name_as_opened(std::string(name));
}

}  // namespace rompack
