#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace rompack {

// The pieces as one string, allocated once at its final size: a message can
// quote a path or a name as long as a list's line, and growing it piece by
// piece would hold it twice over on the way.
inline std::string joined(std::span<const std::string_view> pieces) {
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

inline std::string joined(std::initializer_list<std::string_view> pieces) {
    return joined(std::span<const std::string_view>(pieces.begin(), pieces.size()));
}

// The items as a list in words, `last` between the last two: "A", "A and
// B", "A, B and C".
inline std::string listed(std::span<const std::string> items, std::string_view last) {
    std::string text;
    for (std::size_t k = 0; k < items.size(); ++k) {
        text += k == 0 ? "" : k + 1 == items.size() ? last : ", ";
        text += items[k];
    }
    return text;
}

}  // namespace rompack
