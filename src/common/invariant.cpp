#include "common/invariant.h"

#include <cstdio>
#include <cstdlib>

namespace rompack {

void invariant_failed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "rompack: internal error: %s does not hold (%s:%d)\n", condition, file,
                 line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace rompack
