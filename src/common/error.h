#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <variant>

// How the programs say that something went wrong: a step that the run goes
// on after gives its failure back, and what ends the run is raised.
//
// - A step gives back an Outcome (nothing, or its Failure) or an Expected<T>
//   (its value, or its Failure), as LLVM's Error and Expected do. Both are
//   [[nodiscard]], so that a failure is never dropped without a word. A
//   Failure is a finished message and, when the system failed, the system's
//   error number beside it.
// - What ends the run is an exception of one of two kinds, caught in one
//   place (driver/program.cpp): InputError, the input's fault, printed on
//   standard output with exit status 1; SystemError, the system's, printed
//   as "<program>: <message>" on standard error with exit status 2. A step's
//   failure becomes the SystemError that ends the run in one way only:
//   Outcome::or_throw() and Expected::value_or_throw(), which raise a
//   SystemError, or an InputError when asked (for a refusal of the input).
// - Any function may raise std::bad_alloc, and the declarations say only
//   what else they raise. A broken invariant is neither a failure nor an
//   exception: ROMPACK_INVARIANT (invariant.h) aborts.
namespace rompack {

// Why a step failed, as a finished message ("cannot write out/A.COM: No
// space left on device"), with the system's error number when the system
// failed: an errno value, or on Windows the negative of the system's own
// code where no errno value says it; 0 for a refusal of our own ("exists").
struct Failure {
    std::string message;
    int error = 0;
    friend bool operator==(const Failure&, const Failure&) = default;
};

// What the two exceptions share: a finished message, held once (a name in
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

// A problem with what the user gave us: the list file's lines, the names in
// it, the sizes of the program files.
class InputError : public Error {
  public:
    using Error::Error;
    explicit InputError(Failure failure) : Error(std::move(failure.message)) {}
};

// A failure that is not the input's fault: a file that cannot be read or
// written, a list that is not valid text, memory running out.
class SystemError : public Error {
  public:
    // A message finished by the caller, such as "<list>:<line>: not valid UTF-8".
    explicit SystemError(std::string message) : Error(std::move(message)) {}
    // A step's failure, with its message and the system's error number.
    explicit SystemError(Failure failure)
        : Error(std::move(failure.message)), error_(failure.error) {}

    int error() const { return error_; }

  private:
    int error_ = 0;
};

// A step that gives back nothing when it went well, else its Failure. True
// when it failed, so that `if (Outcome failure = step())` reads as it does.
class [[nodiscard]] Outcome {
  public:
    Outcome() = default;
    Outcome(Failure failure) : failure_(std::move(failure)) {}

    explicit operator bool() const { return failure_.has_value(); }
    const Failure& operator*() const { return *failure_; }
    Failure& operator*() { return *failure_; }
    const Failure* operator->() const { return &*failure_; }
    Failure* operator->() { return &*failure_; }

    // Raises the failure as the exception that ends the run (a SystemError,
    // or an InputError for a refusal of the input), if there is one.
    template <typename Raised = SystemError>
    void or_throw() && {
        if (failure_) {
            throw Raised(std::move(*failure_));
        }
    }

    friend bool operator==(const Outcome&, const Outcome&) = default;

  private:
    std::optional<Failure> failure_;
};

// A step that gives back its value when it went well, else its Failure.
// True when it holds the value.
template <typename T>
class [[nodiscard]] Expected {
  public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    explicit operator bool() const { return state_.index() == 0; }
    const T& operator*() const& { return std::get<0>(state_); }
    T& operator*() & { return std::get<0>(state_); }
    T&& operator*() && { return std::get<0>(std::move(state_)); }
    const T* operator->() const { return &std::get<0>(state_); }
    T* operator->() { return &std::get<0>(state_); }

    // The failure, when there is no value.
    const Failure& failure() const { return std::get<1>(state_); }
    Failure& failure() { return std::get<1>(state_); }

    // The failure as an Outcome: nothing when there is a value.
    Outcome outcome() const { return *this ? Outcome() : Outcome(failure()); }

    // The value, or the failure raised as Outcome::or_throw raises it.
    template <typename Raised = SystemError>
    T value_or_throw() && {
        if (!*this) {
            throw Raised(std::move(failure()));
        }
        return std::move(**this);
    }

  private:
    std::variant<T, Failure> state_;
};

}  // namespace rompack
