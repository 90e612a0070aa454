/*
 * Reads DPI stages and colours as typed, reporting bad input as a CommandError rather than
 * throwing. Both parsers trim the whole text, pick a form by its separators or length, and hand
 * the pieces to `decimal` or `hex_pair`. The first piece that fails decides the error.
 */
#include "values.hpp"

#include <fmt/format.h>

#include "text.hpp"

namespace orlix {

namespace {

template <class T>
hid::Result<T, CommandError> decimal(std::string_view text, std::uint64_t max) {
    // `max` must fit in T, or the cast below would cut the value short: 65535 goes with 16 bits,
    // 255 with 8.
    auto v = parse_unsigned(text, max);
    if (auto* e = std::get_if<IntError>(&v)) return CommandError::plain(describe(*e));
    return static_cast<T>(std::get<std::uint64_t>(v));
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// Two hex digits, or '+' and one hex digit.
hid::Result<std::uint8_t, CommandError> hex_pair(std::string_view pair) {
    const CommandError invalid = CommandError::plain(describe(IntError::InvalidDigit));
    // Both characters are read unchecked, so `pair` must hold two. A '+' counts only in front:
    // "+f" is 15, "f+" is refused.
    if (pair[0] == '+') {
        const int d = hex_digit(pair[1]);
        if (d < 0) return invalid;
        return static_cast<std::uint8_t>(d);
    }
    const int hi = hex_digit(pair[0]);
    if (hi < 0) return invalid;
    const int lo = hex_digit(pair[1]);
    if (lo < 0) return invalid;
    return static_cast<std::uint8_t>(hi * 16 + lo);
}

}  // namespace

hid::Result<hid::DpiStage, CommandError> parse_stage(std::string_view text) {
    text = trim_unicode(text);
    // Only the first separator splits; a further one stays in the y part for `decimal` to judge.
    const auto sep = text.find_first_of(",xX");
    if (sep == std::string_view::npos) {
        auto both = decimal<std::uint16_t>(text, 65535);
        if (!both) return std::move(both).error();
        return hid::DpiStage{*both, *both};
    }
    auto x = decimal<std::uint16_t>(text.substr(0, sep), 65535);
    if (!x) return std::move(x).error();
    auto y = decimal<std::uint16_t>(text.substr(sep + 1), 65535);
    if (!y) return std::move(y).error();
    return hid::DpiStage{*x, *y};
}

hid::Result<hid::Rgb, CommandError> parse_color(std::string_view text) {
    text = trim_unicode(text);
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);

    // Commas are looked for before the length is tested, because "1,2,30" is also six characters
    // long.
    if (const auto first = text.find(','); first != std::string_view::npos) {
        const std::string_view rest = text.substr(first + 1);
        const auto second = rest.find(',');
        if (second == std::string_view::npos) return CommandError::plain("expected r,g,b");
        const std::string_view parts[] = {text.substr(0, first), rest.substr(0, second),
                                          rest.substr(second + 1)};
        std::uint8_t rgb[3];
        for (int i = 0; i < 3; ++i) {
            auto c = decimal<std::uint8_t>(parts[i], 255);
            if (!c) return std::move(c).error();
            rgb[i] = *c;
        }
        return hid::Rgb{rgb[0], rgb[1], rgb[2]};
    }
    if (text.size() == 6) {
        std::uint8_t rgb[3];
        for (int i = 0; i < 3; ++i) {
            // "ff8000" is cut into "ff", "80" and "00", giving 255, 128 and 0.
            auto c = hex_pair(text.substr(static_cast<std::size_t>(2 * i), 2));
            if (!c) return std::move(c).error();
            rgb[i] = *c;
        }
        return hid::Rgb{rgb[0], rgb[1], rgb[2]};
    }
    return CommandError::plain(fmt::format("expected 6 hex digits or r,g,b; got {}", text));
}

}  // namespace orlix
