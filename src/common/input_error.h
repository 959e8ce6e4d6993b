#pragma once

#include <stdexcept>
#include <string>

namespace rompack {

// A problem with what the user gave us: the list file's lines, the names in it,
// the sizes of the program files. Carries the finished message, which the
// driver prints unchanged on standard output before it exits with status 1.
class InputError : public std::runtime_error {
  public:
    explicit InputError(const std::string& message)
        : std::runtime_error(message), message_(message) {}

    // The whole message; unlike what(), not cut short at a NUL that a name held.
    const std::string& message() const { return message_; }

  private:
    std::string message_;
};

}  // namespace rompack
