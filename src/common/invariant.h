#pragma once

#include <string_view>

namespace rompack {

// Names the program that the lines of an abort begin with ("romdir"),
// "rompack" until it is named; at most 31 characters of it are kept.
void name_the_program(std::string_view name);

// Prints "<program>: internal error: <condition> does not hold
// (<file>:<line>)" on standard error and aborts. Never returns and never throws: a broken
// invariant is our fault, not the input's, and must not look like an input error.
[[noreturn]] void invariant_failed(const char* condition, const char* file, int line);

}  // namespace rompack

// Checks a condition that holds for every accepted input, in every build type.
#define ROMPACK_INVARIANT(condition)    \
    ((condition) ? static_cast<void>(0) \
                 : ::rompack::invariant_failed(#condition, __FILE__, __LINE__))
