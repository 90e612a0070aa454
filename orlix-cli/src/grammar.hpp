#pragma once
// The command-line grammar as one declarative table. Parsing, help, usage lines and error
// reports are all derived from it; adding a subcommand is one entry here plus its handler.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli.hpp"

namespace orlix::grammar {

enum class Kind : std::uint8_t {
    Positional,  ///< a value by position
    Option,      ///< --long VALUE / -s VALUE
    Flag,        ///< --long, at most once
    Count,       ///< --long, counted
};

enum class Type : std::uint8_t {
    Text,
    U8,
    U16,
    Choice,  ///< one of `choices`, in any letter case; kept as the listed word
};

struct Arg {
    std::string_view id = {};     ///< name of the value, used in messages of the fill-in check
    Kind kind;
    char short_name = 0;          ///< 0: none
    std::string_view long_name = {};   ///< empty: none
    std::string_view value_name = {};  ///< "DPI"
    Type type = Type::Text;
    std::int64_t min = 0;  ///< smallest number accepted
    std::int64_t max = 0;  ///< largest number accepted; 0: the type's largest
    bool required = false;
    bool multiple = false;        ///< takes every remaining positional
    std::string_view default_value = {};
    std::string_view help = {};
    std::span<const std::string_view> choices = {};  ///< the words a Choice accepts, in order
};

/// The largest number `a` accepts.
constexpr std::int64_t highest(const Arg& a) {
    if (a.max != 0) return a.max;
    return a.type == Type::U8 ? 255 : 65535;
}

struct Values;

struct Command {
    std::string_view name;
    std::string_view about;
    std::span<const Arg> args;          ///< own arguments, in declaration order
    std::span<const Command> subcommands;  ///< non-empty: a subcommand is required, unless `fill`
    /// Builds the chosen subcommand from the values of its level. Leaves have one; a command
    /// with subcommands has one when it also runs on its own, without a subcommand.
    std::optional<CliCommand> (*fill)(const Values&) = nullptr;
};

/// The values given at one command level, as the parser accepted them.
struct Values {
    struct Entry {
        const Arg* arg;
        std::vector<std::string> values;
        bool defaulted = false;  ///< filled in from the argument's default, not typed
    };
    std::vector<Entry> entries;
    mutable std::string missing;  ///< set by the fill functions when a value is missing

    const Entry* find(std::string_view id) const;
    /// The value of `id`, or its default; records `id` as missing when there is neither.
    std::optional<std::string> text(std::string_view id) const;
    std::optional<std::uint64_t> number(std::string_view id) const;  ///< absent when not given
    std::vector<std::string> list(std::string_view id) const;
    bool flag(std::string_view id) const;
    bool typed(std::string_view id) const;  ///< given on the command line, not defaulted
};

/// The top-level command.
const Command& root();
/// The options every command accepts (-v, -d).
std::span<const Arg> globals();

/// The subcommand name of an effect kind, e.g. "breath-dual".
std::string_view effect_name(EffectKind kind);

/// The words of a scroll setting's two values, indexed by the value: off and on, or tactile and
/// free (spin) for the mode.
std::span<const std::string_view, 2> scroll_words(hid::ScrollSetting setting);

/// Texts of the top level that the parser shows.
inline constexpr std::string_view PROGRAM = "orlix";
inline constexpr std::string_view HELP_ABOUT =
    "Print this message or the help of the given subcommand(s)";

}  // namespace orlix::grammar
