// Sets of text units, the named ones, case folding and the decoding of text into units.

#include <algorithm>
#include <array>
#include <span>

#include "orlix/hid/protocol.hpp"
#include "pattern/syntax.hpp"

namespace orlix::pattern {

namespace {

/// Letters that fold by a fixed offset: the upper-case range and the distance to its lower
/// case. ASCII, the Latin-1 letters, the basic Greek and Cyrillic alphabets.
struct Fold {
    std::uint32_t lo;
    std::uint32_t hi;
    std::uint32_t delta;
};
// Adding delta gives the lower case: 0x410 + 32 = 0x430 and 0x400 + 80 = 0x450. The gap at 0xD7 is
// the multiplication sign, which has no case.
constexpr Fold FOLDS[] = {
    {'A', 'Z', 32},     {0xC0, 0xD6, 32},   {0xD8, 0xDE, 32},   {0x391, 0x3A1, 32},
    {0x3A3, 0x3AB, 32}, {0x400, 0x40F, 80}, {0x410, 0x42F, 32},
};

struct NamedClass {
    std::string_view name;
    std::array<Range, 4> ranges;  ///< unused ones are {0, 0}
};
// Each row lists its ranges in ascending order without overlap, since named_class copies them as
// they stand and contains and negated depend on that order.
constexpr NamedClass NAMED_CLASSES[] = {
    {"alnum", {{{'0', '9'}, {'A', 'Z'}, {'a', 'z'}}}},
    {"alpha", {{{'A', 'Z'}, {'a', 'z'}}}},
    {"ascii", {{{0, 0x7F}}}},
    {"blank", {{{'\t', '\t'}, {' ', ' '}}}},
    {"cntrl", {{{0, 0x1F}, {0x7F, 0x7F}}}},
    {"digit", {{{'0', '9'}}}},
    {"graph", {{{'!', '~'}}}},
    {"lower", {{{'a', 'z'}}}},
    {"print", {{{' ', '~'}}}},
    {"punct", {{{'!', '/'}, {':', '@'}, {'[', '`'}, {'{', '~'}}}},
    {"space", {{{'\t', '\r'}, {' ', ' '}}}},
    {"upper", {{{'A', 'Z'}}}},
    {"word", {{{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}}}},
    {"xdigit", {{{'0', '9'}, {'A', 'F'}, {'a', 'f'}}}},
};

}  // namespace

std::optional<CharClass> named_class(std::string_view name) {
    for (const auto& named : NAMED_CLASSES) {
        if (named.name != name) continue;
        CharClass cls;
        for (const auto& r : named.ranges) {
            // An upper end of 0 marks an unused slot; "ascii" starts at 0 but ends at 0x7F, so it
            // is kept.
            if (r.hi != 0) cls.ranges.push_back(r);
        }
        return cls;
    }
    return std::nullopt;
}

// `out` is written only when the letter names a class. \s leaves out the vertical tab (0x0B),
// which [:space:] includes.
bool perl_class(char letter, CharClass& out) {
    switch (letter) {
        case 'd':
        case 'D':
            out = named_class("digit").value();
            break;
        case 's':
        case 'S':
            out = CharClass{{{'\t', '\n'}, {'\f', '\r'}, {' ', ' '}}};
            break;
        case 'w':
        case 'W':
            out = named_class("word").value();
            break;
        default:
            return false;
    }
    if (letter >= 'A' && letter <= 'Z') out = negated(out);
    return true;
}

// Relies on sorted, separate ranges: a unit below one range's start cannot be in a later range, so
// the search stops there.
bool CharClass::contains(std::uint32_t unit) const {
    for (const auto& r : ranges) {
        if (unit < r.lo) return false;
        if (unit <= r.hi) return true;
    }
    return false;
}

// Sorts and merges in place, joining ranges that overlap or touch. From 5-9, 1-3 and 4-6 the sort
// gives 1-3, 4-6, 5-9; 4 touches 3, giving 1-6, and 5 lies inside that, giving 1-9. `kept` does
// not pass the range being read, so no unread range is overwritten.
void normalize(CharClass& c) {
    auto& rs = c.ranges;
    std::sort(rs.begin(), rs.end(), [](const Range& a, const Range& b) { return a.lo < b.lo; });
    std::size_t kept = 0;
    for (const auto& r : rs) {
        if (kept > 0 && r.lo <= rs[kept - 1].hi + 1) {
            rs[kept - 1].hi = std::max(rs[kept - 1].hi, r.hi);
        } else {
            rs[kept++] = r;
        }
    }
    rs.resize(kept);
}

// Needs a normalized class and returns the gaps between its ranges. For '0'-'9' these are 0 to '/'
// and ':' to UNIT_NOT_UTF8, so a negated class also matches bytes that are not UTF-8.
CharClass negated(const CharClass& c) {
    CharClass out;
    std::uint32_t next = 0;
    for (const auto& r : c.ranges) {
        if (r.lo > next) out.ranges.push_back({next, r.lo - 1});
        next = r.hi + 1;
    }
    if (next <= UNIT_NOT_UTF8) out.ranges.push_back({next, UNIT_NOT_UTF8});
    return out;
}

// For X-b, the upper-case part X-Z adds x-z and the lower-case part a-b adds A-B. The loop reads
// `c` while `out` grows, so added ranges are not folded again.
CharClass case_folded(const CharClass& c) {
    CharClass out = c;
    for (const auto& r : c.ranges) {
        for (const auto& f : FOLDS) {
            // Upper case in the range adds its lower case, and lower case its upper case.
            const std::uint32_t ulo = std::max(r.lo, f.lo), uhi = std::min(r.hi, f.hi);
            if (ulo <= uhi) out.ranges.push_back({ulo + f.delta, uhi + f.delta});
            const std::uint32_t llo = std::max(r.lo, f.lo + f.delta);
            const std::uint32_t lhi = std::min(r.hi, f.hi + f.delta);
            if (llo <= lhi) out.ranges.push_back({llo - f.delta, lhi - f.delta});
        }
    }
    normalize(out);
    return out;
}

void add(CharClass& to, const CharClass& from) {
    to.ranges.insert(to.ranges.end(), from.ranges.begin(), from.ranges.end());
    normalize(to);
}

// The bytes C3 A9 have length 2: the lead byte gives C3 & 1F = 3, and 3 << 6 | 29 makes 0xE9. On
// invalid input the length is 1, so a caller stepping by it still moves forward.
std::uint32_t decode_unit(std::string_view text, std::size_t& length) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    bool valid = false;
    const std::size_t n = hid::utf8_sequence(bytes, valid);
    length = valid ? n : 1;  // each byte that is not UTF-8 is a unit of its own
    if (!valid) return UNIT_NOT_UTF8;
    if (n == 1) return bytes[0];
    std::uint32_t cp = bytes[0] & (0x7Fu >> n);  // the lead byte's payload bits
    for (std::size_t i = 1; i < n; ++i) cp = (cp << 6) | (bytes[i] & 0x3Fu);
    return cp;
}

}  // namespace orlix::pattern
