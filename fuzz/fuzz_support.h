#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

// Stops the fuzzer with a message: a property that must hold did not.
#define FUZZ_ASSERT(condition, detail)                                     \
    do {                                                                   \
        if (!(condition)) {                                                \
            std::fprintf(stderr, "property broken: %s (%s)\n", #condition, \
                         std::string(detail).c_str());                     \
            std::abort();                                                  \
        }                                                                  \
    } while (0)

// Fills `bytes` with bytes from `seed` by a cheap generator: they need only
// differ, and each step of a heavier one is counted by the fuzzer's
// instrumentation.
template <typename Bytes>
void fill_bytes(Bytes& bytes, std::uint8_t seed) {
    std::uint64_t state = seed + 1u;
    for (auto& byte : bytes) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        byte = static_cast<std::remove_reference_t<decltype(byte)>>(state >> 56);
    }
}
