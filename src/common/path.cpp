#include "common/path.h"

#include <vector>

namespace rompack::path {

namespace {

bool is_separator(char c, Syntax syntax) {
    return c == '/' || (syntax == Syntax::drive_letter && c == '\\');
}

char separator(Syntax syntax) {
    return syntax == Syntax::posix ? '/' : '\\';
}

bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool starts_with_drive(std::string_view text) {
    return text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':';
}

// A path taken apart: the prefix in normalized form ("", "/", "//", "C:",
// "C:\", "\\") and the components that follow it, "." and empty ones dropped.
struct Parts {
    std::string prefix;
    std::vector<std::string_view> components;
};

Parts parse(std::string_view text, Syntax syntax) {
    Parts parts;
    std::size_t i = 0;
    if (syntax == Syntax::drive_letter && starts_with_drive(text)) {
        parts.prefix = text.substr(0, 2);
        i = 2;
    }
    std::size_t leading = 0;
    while (i + leading < text.size() && is_separator(text[i + leading], syntax)) {
        ++leading;
    }
    // Exactly two leading separators are a root of their own (a network share
    // on Windows, implementation-defined on POSIX); more than two are one root.
    if (leading == 2 && parts.prefix.empty()) {
        parts.prefix.append(2, separator(syntax));
    } else if (leading > 0) {
        parts.prefix += separator(syntax);
    }
    i += leading;
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size() && !is_separator(text[end], syntax)) {
            ++end;
        }
        const std::string_view component = text.substr(i, end - i);
        if (!component.empty() && component != ".") {
            parts.components.push_back(component);
        }
        i = end + 1;
    }
    return parts;
}

std::string assemble(const Parts& parts, std::size_t count, Syntax syntax) {
    std::string result = parts.prefix;
    // Written first without a prefix, a component such as "C:" would turn a
    // relative path into one with a drive, so it keeps a "." in front.
    if (syntax == Syntax::drive_letter && parts.prefix.empty() && count > 0 &&
        starts_with_drive(parts.components[0])) {
        result += '.';
        result += separator(syntax);
    }
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0) {
            result += separator(syntax);
        }
        result += parts.components[k];
    }
    return result;
}

}  // namespace

std::string normalize(std::string_view path, Syntax syntax) {
    const Parts parts = parse(path, syntax);
    std::string result = assemble(parts, parts.components.size(), syntax);
    return result.empty() ? "." : result;
}

bool is_absolute(std::string_view path, Syntax syntax) {
    const std::string prefix = parse(path, syntax).prefix;
    if (syntax == Syntax::posix) {
        return !prefix.empty();
    }
    // "\GAMES" starts at the root of whichever drive is current, so only a
    // drive with a root or a network share ("\\server") is absolute.
    return prefix.size() >= 2 && is_separator(prefix.back(), syntax);
}

std::string join(std::string_view base, std::string_view relative, Syntax syntax) {
    const Parts rel = parse(relative, syntax);
    const bool has_drive = syntax == Syntax::drive_letter && starts_with_drive(relative);
    if (base.empty() || is_absolute(relative, syntax) || has_drive) {
        return normalize(relative, syntax);
    }
    std::string joined = normalize(base, syntax);
    if (!rel.prefix.empty()) {
        // A root without a drive ("\GAMES"): the drive of base stays in front.
        const Parts b = parse(joined, syntax);
        joined = starts_with_drive(b.prefix) ? b.prefix.substr(0, 2) : std::string();
    } else if (!is_separator(joined.back(), syntax) &&
               !(syntax == Syntax::drive_letter && joined.size() == 2 &&
                 starts_with_drive(joined))) {
        joined += separator(syntax);
    }
    joined += relative;
    return normalize(joined, syntax);
}

std::string final_component(std::string_view path, Syntax syntax) {
    const Parts parts = parse(path, syntax);
    if (parts.components.empty()) {
        return parts.prefix.empty() ? "." : "";
    }
    return std::string(parts.components.back());
}

std::string parent(std::string_view path, Syntax syntax) {
    const Parts parts = parse(path, syntax);
    if (parts.components.empty()) {
        return parts.prefix;
    }
    return assemble(parts, parts.components.size() - 1, syntax);
}

}  // namespace rompack::path
