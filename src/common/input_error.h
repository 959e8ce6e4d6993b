#pragma once

#include <exception>
#include <string>
#include <utility>

namespace rompack {

// A problem with what the user gave us: the list file's lines, the names in it,
// the sizes of the program files. Carries the finished message, which the
// driver prints unchanged on standard output before it exits with status 1.
// The message is held once: a name in it can be as long as a list's line.
class InputError : public std::exception {
  public:
    explicit InputError(std::string message) : message_(std::move(message)) {}

    // The whole message; unlike what(), not cut short at a NUL that a name held.
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

}  // namespace rompack
