#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/error.h"

// The system's own words for why a call failed, and the failures built of
// them: the context given by the caller, then the reason, as ccache and the
// coreutils say it ("cannot read program file games/A.COM: Permission denied").
namespace rompack {

// The system's own words for error_number, as "No such file or directory",
// or on Windows for a code that no errno value stands for (given negative),
// as "The network name cannot be found (Windows error 64)".
std::string reason_of(int error_number);

// "<context>: <the system's reason for error_number>"; the context in
// pieces, put together once (a path in it can be as long as a list's line).
std::string with_reason(std::initializer_list<std::string_view> context, int error_number);

// The Failure of that message, keeping error_number beside it.
Failure system_failure(std::initializer_list<std::string_view> context, int error_number);

// The SystemError of that message, to end the run with.
SystemError system_error(std::initializer_list<std::string_view> context, int error_number);

}  // namespace rompack
