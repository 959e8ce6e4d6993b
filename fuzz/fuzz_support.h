#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Stops the fuzzer with a message: a property that must hold did not.
#define FUZZ_ASSERT(condition, detail)                                     \
    do {                                                                   \
        if (!(condition)) {                                                \
            std::fprintf(stderr, "property broken: %s (%s)\n", #condition, \
                         std::string(detail).c_str());                     \
            std::abort();                                                  \
        }                                                                  \
    } while (0)

inline bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

inline bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}
