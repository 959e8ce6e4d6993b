/*
 * Reports a broken invariant from stack memory alone, with no string allocated, then ends the
 * process.
 */
#include "common/invariant.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace rompack {

void invariant_failed(const char* condition, const char* file, int line) {
    char number[16];
    // A 32-bit int needs at most 11 characters (-2147483648); to_chars adds no NUL, so `end` gives
    // the length.
    const char* end = std::to_chars(number, number + sizeof number, line).ptr;
    for (const std::string_view piece :
         {std::string_view("rompack: internal error: "), std::string_view(condition),
          std::string_view(" does not hold ("), std::string_view(file), std::string_view(":"),
          std::string_view(number, static_cast<std::size_t>(end - number)),
          std::string_view(")\n")}) {
        std::fwrite(piece.data(), 1, piece.size(), stderr);
    }
    // abort() need not flush open streams.
    std::fflush(stderr);
    std::abort();
}

}  // namespace rompack
