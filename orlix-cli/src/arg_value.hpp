#pragma once
// Conversion of a typed value to the text the parser stores for its argument.

#include <string>
#include <string_view>
#include <variant>

#include "grammar.hpp"
#include "usage_errors.hpp"

namespace orlix {

/// `raw` as stored for `a`: text as typed; numbers checked against the argument's type and
/// written in plain decimal ("+007" is stored as "7"); a choice as the listed word it matches
/// in any letter case ("FREE" is stored as "free").
std::variant<std::string, UsageMessage> convert_value(const grammar::Arg& a, std::string_view raw);

}  // namespace orlix
