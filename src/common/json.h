#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/output.h"

// The one writer of every JSON document the programs print. A document is
// written through handles that say where a value goes (Value), what an
// object holds (Object) and what an array holds (Array); the writer puts in
// the commas, the quotes and the escapes, and closes each object and array
// itself once the function that fills it returns, so that no caller can leave
// one open, put a key in an array or two values in one place. A handle used
// out of turn (an outer object's member written while an inner one is still
// being filled, a member given no value) is a fault of ours, which
// ROMPACK_INVARIANT stops before a byte of it is written.
//
// Where a member or an item stands is the caller's to say (on the line, or on
// a line of its own so far in), as the documents are read by people too and
// scripts compare them line by line; nothing else of the text is.
//
// An object's or an array's opening bracket is written with the first thing
// put into it, or when it ends: a document whose first item fails to come
// (a file that must not be written, found before any image is read) has
// written nothing.
//
// Text is written as UTF-8: a byte that is not part of well-formed UTF-8
// becomes U+FFFD, a control character and DEL become \u00XX. Writing to an
// Output allocates nothing but what the Output does, so that a document can
// be ended whole from a buffer taken beforehand when memory has run out.
namespace rompack::json {

// Where the items of an array stand: one after another on the line ("[1,
// 2]"), or each on a line of its own, `indent` spaces in, and the closing
// bracket on a line of its own, `close_indent` spaces in. An empty array is
// "[]" either way.
struct Items {
    bool own_lines = false;
    int indent = 0;
    int close_indent = 0;
};
inline constexpr Items on_the_line{};
constexpr Items on_lines(int indent, int close_indent) {
    return {true, indent, close_indent};
}

// Where a member of an object stands: on the line after the one before it
// (", "), or on a line of its own `indent` spaces in.
struct Place {
    int indent = -1;  // on the line
};
constexpr Place new_line(int indent) {
    return Place{indent};
}

class Writer;
class Object;
class Array;

// A whole JSON value written beforehand, as text_of makes it: to be put into
// a document at once, as a listing puts each image's object once it is done.
class Text {
  public:
    const std::string& str() const { return text_; }

  private:
    friend class Writer;
    template <typename Fill>
    friend Text text_of(Fill&& fill);
    std::string text_;
};

// The place of one value: in a member, an item, or a document. Exactly one
// value is written there.
class Value {
  public:
    void string(std::string_view text);
    void boolean(bool value);
    void null();
    void number(std::int64_t value);
    void unsigned_number(std::uint64_t value);
    void text(const Text& value);

    // An object, filled by `fill(Object&)`, and closed when it returns.
    template <typename Fill>
    void object(Fill&& fill);
    // An array whose items stand as `items` says, filled by `fill(Array&)`.
    template <typename Fill>
    void array(Items items, Fill&& fill);

    // Any of the kinds above by the C++ type of `value`: a text, a bool, a
    // whole number, a Text, nullptr, or an optional of one (null when empty).
    template <typename T>
    void put(const T& value);

  private:
    friend class Writer;
    friend class Object;
    friend class Array;
    Value(Writer& writer, int depth) : writer_(&writer), depth_(depth) {}
    Writer* writer_;
    int depth_;  // the depth of the container the value stands in
};

// The members of an object being written.
class Object {
  public:
    // The place of the member `key`'s value, which must be written next.
    Value member(std::string_view key, Place place = {});

    // The member `key` with `value`, as Value::put writes it.
    template <typename T>
    Object& field(std::string_view key, const T& value, Place place = {}) {
        member(key, place).put(value);
        return *this;
    }

  private:
    friend class Value;
    Object(Writer& writer, int depth) : writer_(&writer), depth_(depth) {}
    Writer* writer_;
    int depth_;
};

// The items of an array being written.
class Array {
  public:
    // The place of the next item, which must be written next.
    Value item();

    template <typename T>
    Array& add(const T& value) {
        item().put(value);
        return *this;
    }

  private:
    friend class Value;
    Array(Writer& writer, int depth) : writer_(&writer), depth_(depth) {}
    Writer* writer_;
    int depth_;
};

// Writes one document to `out`: the value that `fill(Value&)` writes, and a
// newline after it.
template <typename Fill>
void write_document(Output& out, Fill&& fill);

// The value that `fill(Value&)` writes, as a Text.
template <typename Fill>
Text text_of(Fill&& fill);

// Text as a JSON string, quotes included, escaped as the writer escapes it.
std::string string_of(std::string_view text);

// The writer behind the handles: what is open, and what comes next.
class Writer {
  public:
    explicit Writer(Output& out) : out_(&out) {}
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // The place of the document's one value.
    Value document();
    // Ends the document: its value was written, and nothing is left open.
    void finish();

  private:
    friend class Value;
    friend class Object;
    friend class Array;
    enum class Kind { object, array };
    struct Frame {
        Kind kind;
        Items items;
        std::uint64_t count;
    };
    static constexpr int deepest = 16;

    // Checks that a value may be written at `depth` now, and takes the place.
    void take_value_place(int depth);
    void begin(Kind kind, Items items, int depth);
    void end(Kind kind, int depth);
    Value member(int depth, std::string_view key, Place place);
    Value item(int depth);
    void escaped(std::string_view text);
    void indent(int spaces);
    // Writes the opening brackets not yet written.
    void show_open();

    Output* out_;
    std::array<Frame, deepest> open_{};
    int depth_ = 0;          // how many containers are open
    int shown_ = 0;          // how many of them have their opening bracket written
    bool value_due_ = true;  // a member, an item or the document awaits its value
    bool written_ = false;   // the document's value was begun
};

template <typename Fill>
void Value::object(Fill&& fill) {
    writer_->begin(Writer::Kind::object, {}, depth_);
    Object members(*writer_, depth_ + 1);
    fill(members);
    writer_->end(Writer::Kind::object, depth_ + 1);
}

template <typename Fill>
void Value::array(Items items, Fill&& fill) {
    writer_->begin(Writer::Kind::array, items, depth_);
    Array all(*writer_, depth_ + 1);
    fill(all);
    writer_->end(Writer::Kind::array, depth_ + 1);
}

namespace detail {
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
}  // namespace detail

template <typename T>
void Value::put(const T& value) {
    if constexpr (detail::IsOptional<T>::value) {
        if (value) {
            put(*value);
        } else {
            null();
        }
    } else if constexpr (std::is_same_v<T, bool>) {
        boolean(value);
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
        null();
    } else if constexpr (std::is_same_v<T, Text>) {
        text(value);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        number(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_integral_v<T>) {
        unsigned_number(static_cast<std::uint64_t>(value));
    } else {
        string(std::string_view(value));
    }
}

template <typename Fill>
void write_document(Output& out, Fill&& fill) {
    Writer writer(out);
    Value value = writer.document();
    fill(value);
    writer.finish();
    out << "\n";
}

template <typename Fill>
Text text_of(Fill&& fill) {
    StringOutput out;
    Writer writer(out);
    Value value = writer.document();
    fill(value);
    writer.finish();
    Text text;
    text.text_ = out.take();
    return text;
}

}  // namespace rompack::json
