#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/error.h"

// Where a program's text goes: its standard output or standard error, as
// texts written one after another. The programs write finished texts (a
// number is made a text with std::to_string first), so that no stream, with
// its locales and formatting, is needed: in the page every byte of the core
// is compiled before it is ready.
namespace rompack {

// A place that text is written to, a piece at a time.
class Output {
  public:
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    virtual ~Output() = default;

    // Writes `text`, which may hold any bytes (a program's, for --print).
    virtual void write(std::string_view text) = 0;

    // Writes what is held back; gives the failure of the first write that
    // failed since the output was made, if one did. Never throws.
    [[nodiscard]] virtual Outcome flush() { return {}; }

    // Drops what is held back and not yet written, for a run that ends in a
    // failure with nothing written of what it had begun: a document half
    // made is not written. Never throws.
    virtual void discard() {}

    // Says that about `more` bytes are coming, so that an output that keeps
    // them takes their room at once rather than doubling its own as they
    // come (a text as long as a list would be held twice and a half).
    virtual void expect(std::size_t more) { static_cast<void>(more); }

    Output& operator<<(std::string_view text) {
        write(text);
        return *this;
    }
    Output& operator<<(char c) {
        write({&c, 1});
        return *this;
    }
    // A number (or an enumerator) would otherwise be taken as a char: it is
    // written as a text.
    template <typename T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T> Output& operator<<(T) = delete;
};

// An output that keeps what is written, for the page and the tests.
class StringOutput : public Output {
  public:
    void write(std::string_view text) override { text_.append(text); }
    void expect(std::size_t more) override {
        if (text_.capacity() - text_.size() < more) {
            text_.reserve(text_.size() + more);
        }
    }

    // What has been written.
    const std::string& str() const { return text_; }

    // What has been written, given away: the output is empty afterwards.
    std::string take() { return std::move(text_); }

  private:
    std::string text_;
};

}  // namespace rompack
