#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// Stops the fuzzer with a message: a property that must hold did not.
#define FUZZ_ASSERT(condition, detail)                                     \
    do {                                                                   \
        if (!(condition)) {                                                \
            std::fprintf(stderr, "property broken: %s (%s)\n", #condition, \
                         std::string(detail).c_str());                     \
            std::abort();                                                  \
        }                                                                  \
    } while (0)
