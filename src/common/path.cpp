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

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        };
        if (lower(a[k]) != lower(b[k])) {
            return false;
        }
    }
    return true;
}

// A path taken apart: the root in normalized form and the components that
// follow it, "." and empty ones dropped. The roots: "", "/" and "//" on
// POSIX; on drive_letter "C:" (the drive's current folder), "C:\" (its
// root), "\" (the current drive's root), "\\server\share" (a network
// share), and "\\?\" or "\\.\" with what follows up to the first
// separator, or "\\?\UNC\server\share", kept as written (a verbatim or a
// device path).
struct Parts {
    std::string prefix;
    std::vector<std::string_view> components;
};

// Reads the root of a drive-letter path into `parts`; gives where the
// components begin.
std::size_t parse_drive_letter_root(std::string_view text, Parts& parts) {
    const auto separator_at = [&](std::size_t k) {
        return k < text.size() && is_separator(text[k], Syntax::drive_letter);
    };
    const auto past_separators = [&](std::size_t k) {
        while (separator_at(k)) {
            ++k;
        }
        return k;
    };
    const auto component_end = [&](std::size_t k) {
        while (k < text.size() && !separator_at(k)) {
            ++k;
        }
        return k;
    };
    // Appends the component at `at` to the root, after a separator when
    // `separated`; gives where it ends, or `at` when there is none.
    const auto take_component = [&](std::size_t at, bool separated) {
        const std::size_t end = component_end(at);
        if (end > at) {
            if (separated) {
                parts.prefix += '\\';
            }
            parts.prefix += text.substr(at, end - at);
        }
        return end;
    };

    if (starts_with_drive(text)) {
        parts.prefix = text.substr(0, 2);
        if (!separator_at(2)) {
            return 2;
        }
        parts.prefix += '\\';
        return past_separators(2);
    }
    if (!separator_at(0)) {
        return 0;
    }
    // Three separators or more are one, as before a folder's name.
    if (!separator_at(1) || separator_at(2)) {
        parts.prefix = "\\";
        return past_separators(0);
    }
    if (text.size() >= 4 && (text[2] == '?' || text[2] == '.') && separator_at(3)) {
        parts.prefix = text.substr(0, 4);
        parts.prefix[0] = parts.prefix[1] = parts.prefix[3] = '\\';
        std::size_t at = past_separators(4);
        const std::size_t first_end = take_component(at, false);
        if (text[2] == '?' && equals_ignoring_case(text.substr(at, first_end - at), "UNC")) {
            at = take_component(past_separators(first_end), true);
            at = take_component(past_separators(at), true);
        } else {
            at = first_end;
        }
        if (!separator_at(at)) {
            return at;
        }
        if (parts.prefix.back() != '\\') {
            parts.prefix += '\\';
        }
        return past_separators(at);
    }
    parts.prefix = "\\\\";
    std::size_t at = take_component(2, false);
    at = take_component(past_separators(at), true);
    return past_separators(at);
}

Parts parse(std::string_view text, Syntax syntax) {
    Parts parts;
    std::size_t i = 0;
    if (syntax == Syntax::drive_letter) {
        i = parse_drive_letter_root(text, parts);
    } else {
        std::size_t leading = 0;
        while (leading < text.size() && text[leading] == '/') {
            ++leading;
        }
        // Exactly two leading separators are a root of their own
        // (implementation-defined on POSIX); more than two are one root.
        parts.prefix = leading == 0 ? "" : leading == 2 ? "//" : "/";
        i = leading;
    }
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

// True for the root of a drive's current folder, "C:", which the next
// component follows without a separator.
bool is_drive_relative(const std::string& prefix) {
    return prefix.size() == 2 && starts_with_drive(prefix);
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
    // A share's root ("\\server\share") is written without its separator.
    if (count > 0 && !result.empty() && !is_separator(result.back(), syntax) &&
        !is_drive_relative(result)) {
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
    // "\GAMES" starts at the root of whichever drive is current and "C:GAMES"
    // at the drive's current folder: only a drive with its root, a share, a
    // verbatim or a device path names the same place from everywhere.
    return (starts_with_drive(prefix) && prefix.size() == 3) ||
           (prefix.size() >= 2 && prefix[0] == '\\' && prefix[1] == '\\');
}

std::string root(std::string_view path, Syntax syntax) {
    return parse(path, syntax).prefix;
}

std::string join(std::string_view base, std::string_view relative, Syntax syntax) {
    const Parts rel = parse(relative, syntax);
    const bool has_drive = syntax == Syntax::drive_letter && starts_with_drive(relative);
    if (base.empty() || is_absolute(relative, syntax) || has_drive) {
        return normalize(relative, syntax);
    }
    std::string joined = normalize(base, syntax);
    if (!rel.prefix.empty()) {
        // The root of the current drive ("\GAMES"): the whole root of base
        // stays in front, whichever kind it is, then one separator and the
        // entry's components.
        joined = parse(joined, syntax).prefix;
        if (!joined.empty() && is_separator(joined.back(), syntax)) {
            joined.pop_back();
        }
        joined += separator(syntax);
        return normalize(joined + assemble({"", rel.components}, rel.components.size(), syntax),
                         syntax);
    }
    if (!is_separator(joined.back(), syntax) && !is_drive_relative(joined)) {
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

std::string verbatim(std::string_view full) {
    const std::string_view prefixed[] = {R"(\\?\)", R"(\\.\)"};
    for (const std::string_view prefix : prefixed) {
        if (full.substr(0, prefix.size()) == prefix) {
            return std::string(full);
        }
    }
    if (full.size() >= 3 && starts_with_drive(full) && full[2] == '\\') {
        return R"(\\?\)" + std::string(full);
    }
    if (full.size() > 2 && full.substr(0, 2) == R"(\\)" && full[2] != '\\') {
        return R"(\\?\UNC\)" + std::string(full.substr(2));
    }
    return std::string(full);
}

}  // namespace rompack::path
