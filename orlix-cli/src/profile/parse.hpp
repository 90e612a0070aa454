#pragma once
// The profile's text read as TOML, with the characters the TOML library cannot be trusted with
// kept from it.

#include <optional>
#include <string_view>

#include "file.hpp"

namespace orlix::profile {

/// The line of the first character outside ASCII that is not surely inside a comment or a
/// string's text, or nothing. The TOML library asks of such a character whether it is white
/// space, and for many (U+00A1 to U+0499 among them) that question runs into undefined
/// behaviour. Inside comments and the text of strings it never asks, except right after a
/// backslash in a multi-line string, which counts as outside here.
std::optional<toml::source_index> unsafe_line(std::string_view text);

/// The whole text as a table, or the problem of its first bad line.
Checked<toml::table> parse_text(std::string_view text, std::string_view path);

}  // namespace orlix::profile
