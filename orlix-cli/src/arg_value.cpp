/*
 * Turns one typed argument into the text stored for it, or into a usage message; whatever is
 * neither text nor a choice is read as an integer.
 */
#include "arg_value.hpp"

#include <algorithm>
#include <cstdint>

#include "text.hpp"

namespace orlix {

using grammar::Type;

std::variant<std::string, UsageMessage> convert_value(const grammar::Arg& a, std::string_view raw) {
    if (a.type == Type::Text) return std::string(raw);
    if (a.type == Type::Choice) {
        const auto word = std::find_if(a.choices.begin(), a.choices.end(), [&](std::string_view w) {
            return equal_ignoring_case(w, raw);
        });
        if (word == a.choices.end()) return invalid_choice(raw, a);
        return std::string(*word);
    }
    auto parsed = parse_i64(raw);
    if (auto* e = std::get_if<IntError>(&parsed)) return invalid_number(raw, a, *e);
    const std::int64_t n = std::get<std::int64_t>(parsed);
    // Both bounds are inclusive: with a minimum of 1 and a highest of 5, 5 passes and 6 is
    // refused.
    if (n < a.min || n > grammar::highest(a)) return number_out_of_range(n, a);
    return std::to_string(n);
}

}  // namespace orlix
