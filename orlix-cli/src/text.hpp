#pragma once
// Small text helpers shared by the parsers of user input.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace orlix {

/// `text` without Unicode white space at either end.
std::string_view trim_unicode(std::string_view text);

/// True when `a` and `b` are the same text but for the letter case of A to Z.
bool equal_ignoring_case(std::string_view a, std::string_view b);

/// True when `text` is well-formed UTF-8.
bool is_utf8(std::string_view text);

/// Appends `text` as it may be shown on a terminal: printable UTF-8 as it is; control
/// characters (C0, DEL and C1) and bytes that are not UTF-8 as "\x1b" and the like, so that
/// text from a device can neither drive the terminal nor start a line of its own.
void append_escaped(std::string& out, std::string_view text);
std::string escape_controls(std::string_view text);

/// Why a decimal number could not be read; the texts are the ones users see.
enum class IntError : std::uint8_t { Empty, InvalidDigit, TooLarge, TooSmall };
const char* describe(IntError error);

/// Reads an unsigned decimal number: one optional '+', then ASCII digits only. Characters are
/// taken left to right and the first offending one decides the error.
std::variant<std::uint64_t, IntError> parse_unsigned(std::string_view text, std::uint64_t max);

/// Reads a signed 64-bit decimal number: one optional '+' or '-', then ASCII digits only.
std::variant<std::int64_t, IntError> parse_i64(std::string_view text);

}  // namespace orlix
