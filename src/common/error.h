#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#ifndef NDEBUG
#include <source_location>
#endif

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
// - In a Debug build each Outcome and Expected that holds a failure must be
//   looked at (tested, read or raised) before it goes or is overwritten, as
//   LLVM's Error must: one that is not aborts the run with where it was made
//   and its message, so that a failure stored and forgotten is found by any
//   test that reaches it. A move hands the duty on; an exception that ends
//   the step is heard in its place. A success may go unread: a record's
//   field that says nothing went wrong is no loss. A failure that is not
//   the one to tell is dropped by name, with consume_failure().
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

// Where a result is made, kept by Debug builds to say which one was dropped.
#ifdef NDEBUG
struct MadeAt {};
#define ROMPACK_MADE_AT \
    ::rompack::MadeAt {}
#else
using MadeAt = std::source_location;
#define ROMPACK_MADE_AT std::source_location::current()
#endif

namespace detail {

#ifdef NDEBUG
// Release builds keep no record of looking.
class LookedAt {
  public:
    explicit LookedAt(MadeAt) {}
    void look() const {}
};
#else
// Whether a result was looked at, and where it was made; the owner's
// destructor and assignments call check().
class LookedAt {
  public:
    explicit LookedAt(std::source_location made) : made_(made) {}
    // A copy or a move takes the duty over: the copy is to be looked at
    // unless the original was, and the original need not be any more.
    // A move is such a copy too.
    LookedAt(const LookedAt& other) noexcept : made_(other.made_), looked_(other.looked_) {
        other.looked_ = true;
    }
    LookedAt& operator=(const LookedAt& other) noexcept {
        made_ = other.made_;
        looked_ = other.looked_;
        other.looked_ = true;
        return *this;
    }

    void look() const { looked_ = true; }
    // Aborts, saying where the result was made and the failure it held, if
    // it holds one that was never looked at; not while an exception ends
    // the step, which is then what is heard.
    void check(const Failure* failure) const {
        if (failure != nullptr && !looked_ && std::uncaught_exceptions() == 0) {
            never_looked_at(made_, *failure);
        }
    }

  private:
    [[noreturn]] static void never_looked_at(std::source_location made, const Failure& failure);
    std::source_location made_;
    mutable bool looked_ = false;
};
#endif

}  // namespace detail

// A step that gives back nothing when it went well, else its Failure. True
// when it failed, so that `if (Outcome failure = step())` reads as it does.
class [[nodiscard]] Outcome {
  public:
    Outcome(MadeAt made = ROMPACK_MADE_AT) : looked_(made) {}
    Outcome(Failure failure, MadeAt made = ROMPACK_MADE_AT)
        : failure_(std::move(failure)), looked_(made) {}
    Outcome(const Outcome&) = default;
    Outcome(Outcome&&) = default;
    Outcome& operator=(const Outcome& other) {
        check();
        failure_ = other.failure_;
        looked_ = other.looked_;
        return *this;
    }
    Outcome& operator=(Outcome&& other) noexcept {
        check();
        failure_ = std::move(other.failure_);
        looked_ = std::move(other.looked_);
        return *this;
    }
    ~Outcome() { check(); }

    explicit operator bool() const {
        looked_.look();
        return failure_.has_value();
    }
    const Failure& operator*() const { return (looked_.look(), *failure_); }
    Failure& operator*() { return (looked_.look(), *failure_); }
    const Failure* operator->() const { return (looked_.look(), &*failure_); }
    Failure* operator->() { return (looked_.look(), &*failure_); }

    // Raises the failure as the exception that ends the run (a SystemError,
    // or an InputError for a refusal of the input), if there is one.
    template <typename Raised = SystemError>
    void or_throw() && {
        looked_.look();
        if (failure_) {
            throw Raised(std::move(*failure_));
        }
    }

    friend bool operator==(const Outcome& a, const Outcome& b) {
        a.looked_.look();
        b.looked_.look();
        return a.failure_ == b.failure_;
    }

  private:
    void check() const {
#ifndef NDEBUG
        looked_.check(failure_ ? &*failure_ : nullptr);
#endif
    }
    std::optional<Failure> failure_;
    [[no_unique_address]] detail::LookedAt looked_;
};

// A step that gives back its value when it went well, else its Failure.
// True when it holds the value.
template <typename T>
class [[nodiscard]] Expected {
  public:
    Expected(T value, MadeAt made = ROMPACK_MADE_AT)
        : state_(std::in_place_index<0>, std::move(value)), looked_(made) {}
    Expected(Failure failure, MadeAt made = ROMPACK_MADE_AT)
        : state_(std::in_place_index<1>, std::move(failure)), looked_(made) {}
    Expected(const Expected&) = default;
    Expected(Expected&&) = default;
    Expected& operator=(const Expected& other) {
        check();
        state_ = other.state_;
        looked_ = other.looked_;
        return *this;
    }
    Expected& operator=(Expected&& other) noexcept {
        check();
        state_ = std::move(other.state_);
        looked_ = std::move(other.looked_);
        return *this;
    }
    ~Expected() { check(); }

    explicit operator bool() const {
        looked_.look();
        return state_.index() == 0;
    }
    const T& operator*() const& { return (looked_.look(), std::get<0>(state_)); }
    T& operator*() & { return (looked_.look(), std::get<0>(state_)); }
    T&& operator*() && { return (looked_.look(), std::get<0>(std::move(state_))); }
    const T* operator->() const { return (looked_.look(), &std::get<0>(state_)); }
    T* operator->() { return (looked_.look(), &std::get<0>(state_)); }

    // The failure, when there is no value.
    const Failure& failure() const { return (looked_.look(), std::get<1>(state_)); }
    Failure& failure() { return (looked_.look(), std::get<1>(state_)); }

    // The failure as an Outcome: nothing when there is a value.
    Outcome outcome(MadeAt made = ROMPACK_MADE_AT) const {
        return *this ? Outcome(made) : Outcome(failure(), made);
    }

    // The value, or the failure raised as Outcome::or_throw raises it.
    template <typename Raised = SystemError>
    T value_or_throw() && {
        if (!*this) {
            throw Raised(std::move(failure()));
        }
        return std::move(**this);
    }

  private:
    void check() const {
#ifndef NDEBUG
        looked_.check(state_.index() == 1 ? &std::get<1>(state_) : nullptr);
#endif
    }
    std::variant<T, Failure> state_;
    [[no_unique_address]] detail::LookedAt looked_;
};

// Drops a failure on purpose, where it is not the one to tell, as LLVM's
// consumeError does: a flush on the way out of a run that failed already,
// whose own failure would only hide the first. Each call says why.
inline void consume_failure(const Outcome& outcome) {
    static_cast<void>(static_cast<bool>(outcome));
}
template <typename T>
void consume_failure(const Expected<T>& expected) {
    static_cast<void>(static_cast<bool>(expected));
}
// The same for a platform call's error number (0 or an errno value).
inline void consume_failure(int error_number) {
    static_cast<void>(error_number);
}

}  // namespace rompack
