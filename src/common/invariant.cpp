#include "common/invariant.h"

#include "common/error.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace rompack {

namespace {

// The program's name, kept where an abort needs no allocation to read it.
std::array<char, 32> program_name{"rompack"};

std::string_view program() {
    return {program_name.data()};
}

// Writes the pieces on standard error, whole, and aborts: nothing here
// allocates, as the run may be out of memory.
[[noreturn]] void abort_saying(std::initializer_list<std::string_view> pieces) {
    for (const std::string_view piece : pieces) {
        std::fwrite(piece.data(), 1, piece.size(), stderr);
    }
    std::fflush(stderr);
    std::abort();
}

}  // namespace

void name_the_program(std::string_view name) {
    const std::size_t kept = std::min(name.size(), program_name.size() - 1);
    name.copy(program_name.data(), kept);
    program_name[kept] = '\0';
}

void invariant_failed(const char* condition, const char* file, int line) {
    char number[16];
    const char* end = std::to_chars(number, number + sizeof number, line).ptr;
    abort_saying({program(), ": internal error: ", condition, " does not hold (", file, ":",
                  std::string_view(number, static_cast<std::size_t>(end - number)), ")\n"});
}

#ifndef NDEBUG
void detail::LookedAt::never_looked_at(std::source_location made, const Failure& failure) {
    char number[16];
    const char* end = std::to_chars(number, number + sizeof number, made.line()).ptr;
    abort_saying({program(), ": internal error: the failure made in ", made.function_name(), " (",
                  made.file_name(), ":",
                  std::string_view(number, static_cast<std::size_t>(end - number)),
                  ") was never looked at: ", failure.message, "\n"});
}
#endif

}  // namespace rompack
