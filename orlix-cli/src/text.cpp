/*
 * Checks, escapes and trims UTF-8 text, and reads decimal integers within a range. The text
 * functions share decode_at(): they advance by the length it returns and take 0 to mean malformed
 * bytes, which is_utf8() rejects, append_escaped() writes as hex and trim_unicode() stops at.
 * parse_i64() leaves digits and range to parse_unsigned() and turns its result or error into the
 * signed one.
 */
#include "text.hpp"

#include <algorithm>

namespace orlix {

namespace {

/// Length of the UTF-8 sequence starting at `at` and its code point; 0 when malformed.
std::size_t decode_at(std::string_view s, std::size_t at, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[at]);
    std::size_t len = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed; this must come before the loop,
    // which reads the bytes that follow.
    if (at + len > s.size()) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[at + i]);
        if ((b & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // `min` rejects overlong forms: C1 81 would decode to 0x41, which one byte can hold. `cp` has
    // been overwritten by now, so callers must look at the length first.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

bool is_white(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return fold(x) == fold(y); });
}

bool is_utf8(std::string_view text) {
    char32_t cp;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t len = decode_at(text, at, cp);
        if (len == 0) return false;
        at += len;
    }
    return true;
}

void append_escaped(std::string& out, std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    auto escape = [&](unsigned value) {
        out += "\\x";
        out += HEX[value >> 4];
        out += HEX[value & 0xF];
    };
    char32_t cp;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t len = decode_at(text, at, cp);
        if (len == 0) {
            // Only one byte is consumed, so decoding resumes right after it and valid text behind
            // a bad byte still shows.
            escape(static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
            // The value fits two hex digits, as control characters end at 0x9F. U+0085, encoded as
            // C2 85, comes out as \x85, just like a lone byte 0x85.
            escape(static_cast<unsigned>(cp));
        } else {
            out.append(text.substr(at, len));
        }
        at += len;
    }
}

std::string escape_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text);
    return out;
}

std::string_view trim_unicode(std::string_view text) {
    char32_t cp;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t len = decode_at(text, begin, cp);
        if (len == 0 || !is_white(cp)) break;
        begin += len;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last sequence.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        const std::size_t len = decode_at(text, start, cp);
        // The sequence must reach exactly to `end`: a space followed by a stray continuation byte
        // decodes to length 1 where 2 is needed, so trimming stops.
        if (len != end - start || !is_white(cp)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

const char* describe(IntError error) {
    switch (error) {
        case IntError::Empty: return "cannot parse integer from empty string";
        case IntError::InvalidDigit: return "invalid digit found in string";
        case IntError::TooLarge: return "number too large to fit in target type";
        case IntError::TooSmall: return "number too small to fit in target type";
    }
    return "";
}

std::variant<std::uint64_t, IntError> parse_unsigned(std::string_view text, std::uint64_t max) {
    if (text.empty()) return IntError::Empty;
    std::string_view digits = text;
    if (digits.front() == '+') {
        digits.remove_prefix(1);
        if (digits.empty()) return IntError::InvalidDigit;
    }
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return IntError::InvalidDigit;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Testing before multiplying keeps `value` from wrapping. With max 255 and value 25, the
        // digit 5 passes, as 250 / 10 is 25, while 6 gives 24 and is too large.
        if (value > (max - d) / 10) return IntError::TooLarge;
        value = value * 10 + d;
    }
    return value;
}

std::variant<std::int64_t, IntError> parse_i64(std::string_view text) {
    if (text.empty()) return IntError::Empty;
    const bool negative = text.front() == '-';
    std::string_view digits = text;
    if (text.front() == '+' || negative) {
        digits.remove_prefix(1);
        if (digits.empty()) return IntError::InvalidDigit;
    }
    if (!negative) {
        auto v = parse_unsigned(digits, INT64_MAX);
        if (auto* e = std::get_if<IntError>(&v)) return *e;
        return static_cast<std::int64_t>(std::get<std::uint64_t>(v));
    }
    // The negative side reaches one further than the positive, so the magnitude may be INT64_MAX +
    // 1.
    auto v = parse_unsigned(digits, static_cast<std::uint64_t>(INT64_MAX) + 1);
    if (auto* e = std::get_if<IntError>(&v)) {
        // A magnitude that is too large means a negative number that is too small.
        return *e == IntError::TooLarge ? IntError::TooSmall : *e;
    }
    const std::uint64_t magnitude = std::get<std::uint64_t>(v);
    // This magnitude has no positive int64_t to negate, so it is returned apart.
    if (magnitude == static_cast<std::uint64_t>(INT64_MAX) + 1) return INT64_MIN;
    return -static_cast<std::int64_t>(magnitude);
}

}  // namespace orlix
