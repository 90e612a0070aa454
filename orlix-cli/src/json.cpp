/*
 * Writes JSON by appending to a single string, with `comma_` as the only state about what came
 * before. Value methods call `separate`, append their text and set the flag; `key` and `open`
 * leave it cleared, so whatever follows them gets no comma. Nesting is not checked: the caller
 * must pair brackets and give a key before each object member's value.
 */
#include "json.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <span>

#include "orlix/hid/protocol.hpp"

namespace orlix::json {

void append_string(std::string& out, std::string_view text) {
    // Viewed as unsigned bytes because plain `char` may be signed, and the test against 0x80 would
    // then never hold.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    out += '"';
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<char>(bytes[i]);
        if (bytes[i] >= 0x80) {
            bool valid = false;
            // `n` is the number of bytes to step over for valid and ill-formed input alike, so the
            // loop relies on it being at least 1.
            const std::size_t n = hid::utf8_sequence(bytes.subspan(i), valid);
            if (valid) {
                out.append(text.substr(i, n));
            } else {
                out += "\xEF\xBF\xBD";  // U+FFFD
            }
            i += n;
            continue;
        }
        ++i;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// In {"a":1,"b":2} the 1 sets the flag, the key "b" writes the comma and clears it, and so the 2
// follows its colon directly.
void Writer::separate() {
    if (comma_) out_ += ',';
    comma_ = false;
}

Writer& Writer::open(char bracket) {
    separate();
    out_ += bracket;
    return *this;
}

Writer& Writer::close(char bracket) {
    // No `separate` here, since a comma before a closing bracket is invalid JSON. The closed
    // container is itself a value, hence the flag.
    out_ += bracket;
    comma_ = true;
    return *this;
}

Writer& Writer::key(std::string_view name) {
    separate();
    append_string(out_, name);
    out_ += ':';
    return *this;
}

Writer& Writer::string(std::string_view text) {
    separate();
    append_string(out_, text);
    comma_ = true;
    return *this;
}

Writer& Writer::number(std::int64_t value) {
    separate();
    fmt::format_to(std::back_inserter(out_), "{}", value);
    comma_ = true;
    return *this;
}

Writer& Writer::boolean(bool value) {
    separate();
    out_ += value ? "true" : "false";
    comma_ = true;
    return *this;
}

Writer& Writer::null() {
    separate();
    out_ += "null";
    comma_ = true;
    return *this;
}

std::string Writer::finish() && {
    out_ += '\n';
    // `out_` is a member, so without the move it would be copied. The writer is spent afterwards.
    return std::move(out_);
}

}  // namespace orlix::json
