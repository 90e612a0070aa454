#pragma once
// The parsed form of a pattern, between the parser and the compiler.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/pattern.hpp"

namespace orlix::pattern {

inline constexpr std::uint32_t UNBOUNDED = UINT32_MAX;

struct Node {
    enum class Kind : std::uint8_t { Empty, Char, Assert, Concat, Alternate, Repeat };
    Kind kind = Kind::Empty;
    Assertion assertion = Assertion::BeginText;  ///< Assert
    std::uint32_t cls = 0;                       ///< Char: index into Syntax::classes
    std::uint32_t min = 0;                       ///< Repeat
    std::uint32_t max = 0;                       ///< Repeat; UNBOUNDED for no upper bound
    std::vector<std::uint32_t> children;         ///< Concat, Alternate; Repeat: one
};

struct Syntax {
    std::vector<Node> nodes;
    std::vector<CharClass> classes;
    std::uint32_t root = 0;
};

/// Why a pattern is refused; thrown by the parser and the compiler, caught by compile().
struct Refusal {
    std::string reason;
};

Syntax parse(std::string_view pattern);

// Character class building blocks, shared by the parser's escapes and bracket classes.
void normalize(CharClass& c);
CharClass negated(const CharClass& c);
CharClass case_folded(const CharClass& c);
void add(CharClass& to, const CharClass& from);
/// The ASCII class of "[:name:]" (alpha, digit, space...), if there is one by that name.
std::optional<CharClass> named_class(std::string_view name);
/// \d \s \w, ASCII only as \b is; their upper-case letters are the complements. False for
/// any other letter.
bool perl_class(char letter, CharClass& out);

}  // namespace orlix::pattern
