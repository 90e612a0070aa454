#pragma once
// The log message filter's regular expressions: a pattern is parsed to a small tree, compiled
// to a Thompson automaton, and run over the message with every thread in step (Pike's
// simulation), so matching takes time linear in the message whatever the pattern.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orlix::pattern {

/// A text unit is a code point, or UNIT_NOT_UTF8 for a byte that is not part of valid UTF-8.
inline constexpr std::uint32_t UNIT_NOT_UTF8 = 0x110000;

struct Range {
    std::uint32_t lo;
    std::uint32_t hi;  ///< inclusive
};

/// A set of text units: sorted, disjoint, non-adjacent ranges.
struct CharClass {
    std::vector<Range> ranges;
    bool contains(std::uint32_t unit) const;
};

/// A zero-width condition on the position.
enum class Assertion : std::uint8_t {
    BeginText,
    EndText,
    BeginLine,
    EndLine,
    WordBoundary,
    NotWordBoundary,
};

enum class Op : std::uint8_t { Char, Split, Jump, Assert, Match };

struct Inst {
    Op op;
    Assertion assertion = Assertion::BeginText;  ///< Assert
    std::uint32_t out = 0;                       ///< the next instruction (first choice of Split)
    std::uint32_t out1 = 0;                      ///< Split's second choice
    std::uint32_t cls = 0;                       ///< Char: index into Program::classes
};

struct Program {
    std::vector<Inst> insts;  ///< starts at 0
    std::vector<CharClass> classes;
};

/// Bound on the compiled program: it bounds the memory of compiling and the work per character
/// of matching, whatever nesting of repetitions the pattern has.
inline constexpr std::uint32_t MAX_PROGRAM_SIZE = 20000;

/// Compiles `pattern`; nothing when it cannot be used, with the reason in `reason`.
std::optional<Program> compile(std::string_view pattern, std::string& reason);

/// Whether the program matches somewhere in `text`.
bool found_in(const Program& program, std::string_view text);

/// Decodes the text unit at the start of `text` (not empty); `length` receives its bytes.
std::uint32_t decode_unit(std::string_view text, std::size_t& length);

}  // namespace orlix::pattern
