#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/error.h"

namespace rompack {

// The system's own words for error_number, as "No such file or directory",
// or on Windows for a code that no errno value stands for (given negative),
// as "The network name cannot be found (Windows error 64)".
std::string reason_of(int error_number);

// "<context>: <the system's reason for error_number>", the text of a failure,
// for callers that report it and go on; the context in pieces, put together
// once (a path in it can be as long as a list's line).
std::string with_reason(std::initializer_list<std::string_view> context, int error_number);
std::string with_reason(std::string_view context, int error_number);

// A failure that is not the input's fault: a file that cannot be read or
// written, a list that is not valid text, memory running out. The driver
// prints "<program>: <message>" on standard error and exits with status 2.
class SystemError : public Error {
  public:
    // A message finished by the caller, such as "<list>:<line>: not valid UTF-8".
    using Error::Error;

    // "<context>: <the system's reason for error_number>", for example
    // "cannot read program file games/A.COM: Permission denied".
    SystemError(std::string_view context, int error_number);
    SystemError(std::initializer_list<std::string_view> context, int error_number);
};

}  // namespace rompack
