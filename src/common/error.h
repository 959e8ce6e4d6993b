#pragma once

#include <exception>
#include <string>
#include <utility>

namespace rompack {

// What the two error kinds share: a finished message, held once (a name in
// it can be as long as a list's line), and whole, unlike what(), which a
// NUL that a path held cuts short.
class Error : public std::exception {
  public:
    explicit Error(std::string message) : message_(std::move(message)) {}

    const std::string& message() const { return message_; }

    // Gives the message away, for a caller that keeps it past the catch
    // without a second copy of a long one; the error holds none afterwards.
    std::string release_message() { return std::move(message_); }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

}  // namespace rompack
