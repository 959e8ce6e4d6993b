#include "common/json.h"

#include <algorithm>
#include <charconv>

#include "common/invariant.h"
#include "common/utf8.h"

namespace rompack::json {

namespace {

// Escapes `text` as a JSON string's contents, handing the escaped bytes to
// `put` a buffer at a time: a text as long as a list is never held twice.
template <typename Put>
void escape(std::string_view text, Put put) {
    std::array<char, 512> buffer;
    std::size_t used = 0;
    const auto add = [&](std::string_view piece) {
        if (used + piece.size() > buffer.size()) {
            put(std::string_view(buffer.data(), used));
            used = 0;
        }
        if (piece.size() > buffer.size()) {
            put(piece);
            return;
        }
        piece.copy(buffer.data() + used, piece.size());
        used += piece.size();
    };
    constexpr std::string_view digits = "0123456789abcdef";
    for (std::size_t at = 0; at < text.size();) {
        const auto b = static_cast<unsigned char>(text[at]);
        if (b == '"' || b == '\\') {
            const char pair[] = {'\\', static_cast<char>(b)};
            add({pair, 2});
            ++at;
        } else if (b < 0x20 || b == 0x7F) {
            const char code[] = {'\\', 'u', '0', '0', digits[b >> 4], digits[b & 0xF]};
            add({code, 6});
            ++at;
        } else if (b < 0x80) {
            add(text.substr(at, 1));
            ++at;
        } else {
            // A well-formed UTF-8 sequence passes; any other byte is U+FFFD.
            const Decoded decoded = decode_utf8_at(text, at);
            add(decoded.length > 0 ? text.substr(at, decoded.length) : "\xEF\xBF\xBD");
            at += decoded.length > 0 ? decoded.length : 1;
        }
    }
    put(std::string_view(buffer.data(), used));
}

}  // namespace

std::string string_of(std::string_view text) {
    std::string out = "\"";
    escape(text, [&](std::string_view piece) { out += piece; });
    return out + "\"";
}

Value Writer::document() {
    ROMPACK_INVARIANT(!written_ && depth_ == 0);
    return Value(*this, 0);
}

void Writer::finish() {
    ROMPACK_INVARIANT(written_ && depth_ == 0 && !value_due_);
}

void Writer::take_value_place(int depth) {
    // The value goes where the innermost container awaits one, and only there.
    ROMPACK_INVARIANT(depth == depth_ && value_due_);
    value_due_ = false;
    written_ = true;
}

void Writer::begin(Kind kind, Items items, int depth) {
    take_value_place(depth);
    ROMPACK_INVARIANT(depth_ < deepest);
    open_[static_cast<std::size_t>(depth_)] = {kind, items, 0};
    ++depth_;
}

void Writer::show_open() {
    for (; shown_ < depth_; ++shown_) {
        *out_ << (open_[static_cast<std::size_t>(shown_)].kind == Kind::object ? "{" : "[");
    }
}

void Writer::end(Kind kind, int depth) {
    ROMPACK_INVARIANT(depth == depth_ && !value_due_);
    const Frame& frame = open_[static_cast<std::size_t>(depth_ - 1)];
    ROMPACK_INVARIANT(frame.kind == kind);
    show_open();
    if (frame.items.own_lines && frame.count > 0) {
        *out_ << "\n";
        indent(frame.items.close_indent);
    }
    --depth_;
    shown_ = depth_;
    *out_ << (kind == Kind::object ? "}" : "]");
}

Value Writer::member(int depth, std::string_view key, Place place) {
    ROMPACK_INVARIANT(depth == depth_ && !value_due_);
    Frame& frame = open_[static_cast<std::size_t>(depth_ - 1)];
    ROMPACK_INVARIANT(frame.kind == Kind::object);
    show_open();
    if (frame.count > 0) {
        *out_ << ",";
    }
    if (place.indent >= 0) {
        *out_ << "\n";
        indent(place.indent);
    } else if (frame.count > 0) {
        *out_ << " ";
    }
    ++frame.count;
    *out_ << "\"";
    escaped(key);
    *out_ << "\": ";
    value_due_ = true;
    return Value(*this, depth);
}

Value Writer::item(int depth) {
    ROMPACK_INVARIANT(depth == depth_ && !value_due_);
    Frame& frame = open_[static_cast<std::size_t>(depth_ - 1)];
    ROMPACK_INVARIANT(frame.kind == Kind::array);
    show_open();
    if (frame.count > 0) {
        *out_ << ",";
    }
    if (frame.items.own_lines) {
        *out_ << "\n";
        indent(frame.items.indent);
    } else if (frame.count > 0) {
        *out_ << " ";
    }
    ++frame.count;
    value_due_ = true;
    return Value(*this, depth);
}

void Writer::escaped(std::string_view text) {
    // Escaped, a text is mostly its own length: its room taken once.
    constexpr std::size_t long_text = 4096;
    if (text.size() > long_text) {
        out_->expect(text.size() + 16);
    }
    escape(text, [&](std::string_view piece) { *out_ << piece; });
}

void Writer::indent(int spaces) {
    constexpr std::string_view blanks = "                ";
    for (auto left = static_cast<std::size_t>(spaces); left > 0;) {
        const std::size_t now = std::min(left, blanks.size());
        *out_ << blanks.substr(0, now);
        left -= now;
    }
}

void Value::string(std::string_view text) {
    writer_->take_value_place(depth_);
    *writer_->out_ << "\"";
    writer_->escaped(text);
    *writer_->out_ << "\"";
}

void Value::boolean(bool value) {
    writer_->take_value_place(depth_);
    *writer_->out_ << (value ? "true" : "false");
}

void Value::null() {
    writer_->take_value_place(depth_);
    *writer_->out_ << "null";
}

void Value::number(std::int64_t value) {
    writer_->take_value_place(depth_);
    std::array<char, 24> digits;
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    *writer_->out_ << std::string_view(digits.data(),
                                       static_cast<std::size_t>(end - digits.data()));
}

void Value::unsigned_number(std::uint64_t value) {
    writer_->take_value_place(depth_);
    std::array<char, 24> digits;
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    *writer_->out_ << std::string_view(digits.data(),
                                       static_cast<std::size_t>(end - digits.data()));
}

void Value::text(const Text& value) {
    writer_->take_value_place(depth_);
    *writer_->out_ << value.str();
}

Value Object::member(std::string_view key, Place place) {
    return writer_->member(depth_, key, place);
}

Value Array::item() {
    return writer_->item(depth_);
}

}  // namespace rompack::json
