/*
 * Turns each kind of command-line mistake into the text the user reads. The small builders only
 * compose a UsageMessage, a message with optional tips, and neither print nor end anything.
 * `usage_exit` lays such a message out as the full report and pairs it with status 2. No state is
 * shared, so a new kind of error needs just another builder whose result goes through
 * `usage_exit`.
 */
#include "usage_errors.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>

#include "command_args.hpp"
#include "help_text.hpp"
#include "suggest.hpp"

namespace orlix {

ParseExit usage_exit(const UsageMessage& what, const grammar::Command& command,
                     std::string_view path) {
    // The "error: " prefix is added here, so builders must leave it out of their messages.
    std::string text = fmt::format("error: {}\n", what.message);
    // Each tip brings its own leading line feed: after the one ending the message, the first tip
    // gets a blank line above it and later tips follow directly. The final line feed keeps the
    // blank line before "Usage:" the same with or without tips.
    if (!what.tips.empty()) {
        for (const auto& t : what.tips) text += fmt::format("\n  tip: {}", t);
        text += "\n";
    }
    text += fmt::format("\nUsage: {}\n\nFor more information, try '--help'.\n",
                        render_usage(command, path));
    return ParseExit{2, {}, std::move(text)};
}

UsageMessage invalid_utf8() {
    return {"invalid UTF-8 was detected in one or more arguments"};
}

UsageMessage unknown_argument(std::string_view shown, bool offer_escape) {
    UsageMessage m{fmt::format("unexpected argument '{}' found", shown)};
    if (offer_escape) {
        m.tips.push_back(fmt::format("to pass '{}' as a value, use '-- {}'", shown, shown));
    }
    return m;
}

UsageMessage unknown_long_option(std::string_view name, const std::vector<std::string_view>& longs,
                                 bool offer_escape) {
    const auto close = similar(name, longs);
    // `name` comes without its dashes; they are put back so that the fallback shows the option in
    // full.
    if (close.empty()) return unknown_argument(fmt::format("--{}", name), offer_escape);
    // Only the last entry of `close` is offered, while `unknown_subcommand` lists them all. With a
    // suggestion at hand, `offer_escape` has no effect.
    return {fmt::format("unexpected argument '--{}' found", name),
            {fmt::format("a similar argument exists: '--{}'", close.back())}};
}

UsageMessage unknown_subcommand(std::string_view typed, const std::vector<std::string_view>& names,
                                bool after_escape) {
    // An exact name after `--` is tested before the similarity search, because the word itself is
    // right and the `--` is what has to go.
    if (after_escape && std::find(names.begin(), names.end(), typed) != names.end()) {
        return {
            fmt::format("unexpected argument '--' found"),
            {fmt::format("subcommand '{}' exists; to use it, remove the '--' before it", typed)}};
    }
    const auto close = similar(typed, names);
    if (close.empty()) return {fmt::format("unrecognized subcommand '{}'", typed)};
    std::string tip =
        close.size() == 1 ? "a similar subcommand exists: " : "some similar subcommands exist: ";
    // Two matches give "some similar subcommands exist: 'a', 'b'".
    for (std::size_t k = 0; k < close.size(); ++k) {
        tip += fmt::format("{}'{}'", k == 0 ? "" : ", ", close[k]);
    }
    return {fmt::format("unrecognized subcommand '{}'", typed), {tip}};
}

UsageMessage unknown_help_target(std::string_view typed) {
    return {fmt::format("unrecognized subcommand '{}'", typed)};
}

UsageMessage value_not_expected(std::string_view value, const grammar::Arg& a) {
    return {fmt::format("unexpected value '{}' for '{}' found; no more were expected", value,
                        long_display(a))};
}

UsageMessage value_missing(const grammar::Arg& a) {
    return {fmt::format("a value is required for '{}' but none was supplied", long_display(a))};
}

UsageMessage given_twice(const grammar::Arg& a) {
    return {fmt::format("the argument '{}' cannot be used multiple times", long_display(a))};
}

UsageMessage invalid_number(std::string_view raw, const grammar::Arg& a, IntError e) {
    return {fmt::format("invalid value '{}' for '{}': {}", raw, arg_display(a), describe(e))};
}

UsageMessage number_out_of_range(std::int64_t n, const grammar::Arg& a) {
    // Both ends are inclusive: 9 for an argument taking 1 to 5 reads "9 is not in 1..=5".
    return {fmt::format("invalid value '{}' for '{}': {} is not in {}..={}", n, arg_display(a), n,
                        a.min, grammar::highest(a))};
}

UsageMessage invalid_choice(std::string_view raw, const grammar::Arg& a) {
    return {fmt::format("invalid value '{}' for '{}'\n  [possible values: {}]", raw, arg_display(a),
                        choice_list(a))};
}

UsageMessage subcommand_missing(std::string_view path, const grammar::Command& command) {
    std::string names;
    // Every name leaves a trailing separator, so the help command can be appended without a check;
    // it is listed although it is not among `command.subcommands`.
    for (const grammar::Command& sub : command.subcommands) names += fmt::format("{}, ", sub.name);
    names += HELP_COMMAND.name;
    return {fmt::format("'{}' requires a subcommand but one was not provided\n  [subcommands: {}]",
                        path, names)};
}

UsageMessage arguments_missing(std::string_view missing) {
    // No space or line feed follows the colon: `missing` has to begin with its own.
    return {fmt::format("the following required arguments were not provided:{}", missing)};
}

UsageMessage value_required(std::string_view missing) {
    // Tested first, since the other message would end in a bare colon.
    if (missing.empty()) return {"a subcommand is required but one was not provided"};
    return {fmt::format("the following required argument was not provided: {}", missing)};
}

}  // namespace orlix
