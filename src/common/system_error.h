#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace rompack {

// The system's own words for error_number, as "No such file or directory".
std::string reason_of(int error_number);

// "<context>: <the system's reason for error_number>", the text of a failure,
// for callers that report it and go on.
std::string with_reason(std::string_view context, int error_number);

// A failure that is not the input's fault: a file that cannot be read or
// written, a list that is not valid text, memory running out. The driver
// prints "rompack: <message>" on standard error and exits with status 2.
class SystemError : public std::exception {
  public:
    // A message finished by the caller, such as "games/list.txt:3: not valid UTF-8".
    explicit SystemError(std::string message) : message_(std::move(message)) {}

    // "<context>: <the system's reason for error_number>", for example
    // "cannot read program file games/A.COM: Permission denied".
    SystemError(std::string_view context, int error_number);

    // The whole message; unlike what(), not cut short at a NUL that a path held.
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

}  // namespace rompack
