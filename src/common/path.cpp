#include "common/path.h"

#include <optional>
#include <utility>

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

// The root of a path in normalized form, and where the components that
// follow it begin. The roots: "", "/" and "//" on POSIX; on drive_letter
// "C:" (the drive's current folder), "C:\" (its root), "\" (the current
// drive's root), "\\server\share" (a network share), and "\\?\" or "\\.\"
// with what follows up to the first separator, or "\\?\UNC\server\share",
// kept as written (a verbatim or a device path). The components are read
// where they stand, one at a time, so that a path of any depth costs no
// more than its own text.
struct Parts {
    std::string prefix;
    std::size_t start = 0;
};

// Reads the root of a drive-letter path into a Parts' prefix, component by
// component.
struct RootReader {
    std::string_view text;
    std::string& prefix;

    bool separator_at(std::size_t k) const {
        return k < text.size() && is_separator(text[k], Syntax::drive_letter);
    }
    std::size_t past_separators(std::size_t k) const {
        while (separator_at(k)) {
            ++k;
        }
        return k;
    }
    // Appends the component at `at` to the root, after a separator when
    // `separated`; gives where it ends, or `at` when there is none.
    std::size_t take_component(std::size_t at, bool separated) {
        std::size_t end = at;
        while (end < text.size() && !separator_at(end)) {
            ++end;
        }
        if (end > at) {
            if (separated) {
                prefix += '\\';
            }
            prefix += text.substr(at, end - at);
        }
        return end;
    }

    // A verbatim ("\\?\") or device ("\\.\") root with what it names: the
    // component after it, or for "UNC" the server and the share too.
    std::size_t prefixed_root() {
        prefix = text.substr(0, 4);
        prefix[0] = prefix[1] = prefix[3] = '\\';
        std::size_t at = past_separators(4);
        const std::size_t first_end = take_component(at, false);
        if (equals_ignoring_case(text.substr(at, first_end - at), "UNC")) {
            at = take_component(past_separators(first_end), true);
            at = take_component(past_separators(at), true);
        } else {
            at = first_end;
        }
        if (!separator_at(at)) {
            return at;
        }
        if (prefix.back() != '\\') {
            prefix += '\\';
        }
        return past_separators(at);
    }

    // Any root; gives where the components begin.
    std::size_t root() {
        if (starts_with_drive(text)) {
            prefix = text.substr(0, 2);
            if (!separator_at(2)) {
                return 2;
            }
            prefix += '\\';
            return past_separators(2);
        }
        if (!separator_at(0)) {
            return 0;
        }
        // Three separators or more are one, as before a folder's name.
        if (!separator_at(1) || separator_at(2)) {
            prefix = "\\";
            return past_separators(0);
        }
        if (text.size() >= 4 && (text[2] == '?' || text[2] == '.') && separator_at(3)) {
            return prefixed_root();
        }
        // A share: "\\server\share".
        prefix = "\\\\";
        std::size_t at = take_component(2, false);
        at = take_component(past_separators(at), true);
        return past_separators(at);
    }
};

Parts parse(std::string_view text, Syntax syntax) {
    Parts parts;
    if (syntax == Syntax::drive_letter) {
        parts.start = RootReader{text, parts.prefix}.root();
    } else {
        std::size_t leading = 0;
        while (leading < text.size() && text[leading] == '/') {
            ++leading;
        }
        // Exactly two leading separators are a root of their own
        // (implementation-defined on POSIX); more than two are one root.
        parts.prefix = leading == 0 ? "" : leading == 2 ? "//" : "/";
        parts.start = leading;
    }
    return parts;
}

// Calls `visit` with each component of `text` from `at` on, in order, "."
// and empty ones dropped.
template <typename Visit>
void for_each_component(std::string_view text, std::size_t at, Syntax syntax, Visit visit) {
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && !is_separator(text[end], syntax)) {
            ++end;
        }
        const std::string_view component = text.substr(at, end - at);
        if (!component.empty() && component != ".") {
            visit(component, at);
        }
        at = end + 1;
    }
}

// True for the root of a drive's current folder, "C:", which the next
// component follows without a separator.
bool is_drive_relative(const std::string& prefix) {
    return prefix.size() == 2 && starts_with_drive(prefix);
}

// A normalized path written from its root and then one component after
// another.
class Assembler {
  public:
    Assembler(std::string prefix, Syntax syntax, std::size_t room)
        : syntax_(syntax), prefix_length_(prefix.size()), text_(std::move(prefix)) {
        // Room for the separators and a "." that may be added, and for a
        // suffix such as ".ROM" without a second buffer.
        text_.reserve(prefix_length_ + room + 8);
    }

    void add(std::string_view component) {
        if (text_.size() == prefix_length_) {
            // Written first without a prefix, a component such as "C:" would
            // turn a relative path into one with a drive: it keeps a "." in front.
            if (syntax_ == Syntax::drive_letter && prefix_length_ == 0 &&
                starts_with_drive(component)) {
                text_ += '.';
                text_ += separator(syntax_);
            }
            // A share's root ("\\server\share") is written without its separator.
            if (!text_.empty() && !is_separator(text_.back(), syntax_) &&
                !is_drive_relative(text_)) {
                text_ += separator(syntax_);
            }
        } else {
            text_ += separator(syntax_);
        }
        text_ += component;
    }

    // Adds each component of `text` from `at` on, as for_each_component reads them.
    void add_all(std::string_view text, std::size_t at) {
        for_each_component(text, at, syntax_,
                           [&](std::string_view component, std::size_t) { add(component); });
    }

    // The path, "" when it is left empty.
    std::string text() && { return std::move(text_); }

    // The path, "." when it is left empty.
    std::string finish() && { return text_.empty() ? "." : std::move(text_); }

  private:
    Syntax syntax_;
    std::size_t prefix_length_;
    std::string text_;
};

// Where the last component of `text` begins and how long it is, or nothing
// when it has none past its root.
std::optional<std::pair<std::size_t, std::size_t>> last_component(std::string_view text,
                                                                  const Parts& parts,
                                                                  Syntax syntax) {
    std::optional<std::pair<std::size_t, std::size_t>> last;
    for_each_component(text, parts.start, syntax, [&](std::string_view component, std::size_t at) {
        last = std::pair{at, component.size()};
    });
    return last;
}

}  // namespace

std::string normalize(std::string_view path, Syntax syntax) {
    Parts parts = parse(path, syntax);
    Assembler assembled(std::move(parts.prefix), syntax, path.size() - parts.start);
    assembled.add_all(path, parts.start);
    return std::move(assembled).finish();
}

bool is_absolute(std::string_view path, Syntax syntax) {
    const Parts parts = parse(path, syntax);
    const std::string_view prefix = parts.prefix;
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
    const std::size_t room = base.size() + 1 + relative.size() - rel.start;
    Parts start = parse(base, syntax);
    if (!rel.prefix.empty()) {
        // The root of the current drive ("\GAMES"): the whole root of base
        // stays in front, whichever kind it is, then one separator and the
        // entry's components.
        std::string prefix = std::move(start.prefix);
        if (!prefix.empty() && is_separator(prefix.back(), syntax)) {
            prefix.pop_back();
        }
        prefix += separator(syntax);
        Assembler assembled(parse(prefix, syntax).prefix, syntax, room);
        assembled.add_all(relative, rel.start);
        return std::move(assembled).finish();
    }
    // Base's components, then the entry's, as one path.
    Assembler assembled(std::move(start.prefix), syntax, room);
    assembled.add_all(base, start.start);
    assembled.add_all(relative, rel.start);
    return std::move(assembled).finish();
}

std::string final_component(std::string_view path, Syntax syntax) {
    return std::string(final_component_view(path, syntax));
}

std::string_view final_component_view(std::string_view path, Syntax syntax) {
    const Parts parts = parse(path, syntax);
    const auto last = last_component(path, parts, syntax);
    if (!last) {
        return parts.prefix.empty() ? "." : "";
    }
    return path.substr(last->first, last->second);
}

std::string parent(std::string_view path, Syntax syntax) {
    Parts parts = parse(path, syntax);
    const auto last = last_component(path, parts, syntax);
    if (!last) {
        return parts.prefix;
    }
    Assembler assembled(std::move(parts.prefix), syntax, last->first);
    assembled.add_all(path.substr(0, last->first), parts.start);
    return std::move(assembled).text();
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
