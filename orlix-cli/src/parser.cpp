/*
 * Walks the arguments once from left to right over a stack of levels, one for the program and one
 * for each subcommand entered, and matches each argument against the deepest level's grammar.
 * Values are stored in the level where they were given, while device and verbosity are kept for
 * the whole line. A step returns nothing to go on, or a ParseExit that ends the parse, so help,
 * version or an error wins over whatever follows it. After the last argument, finish checks
 * positionals, fills in defaults, merges the levels and builds the command.
 */
#include "parser.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "arg_value.hpp"
#include "build_id.hpp"
#include "command_args.hpp"
#include "help_text.hpp"
#include "text.hpp"
#include "usage_errors.hpp"

namespace orlix {

using grammar::Arg;
using grammar::Command;
using grammar::Kind;

namespace {

struct Level {
    const Command* command;
    std::string path;
    grammar::Values values;
    // Index into the command's positionals of the one that takes the next value.
    std::size_t next_positional = 0;
    std::size_t args_seen = 0;  ///< arguments given at this level, the subcommand name excluded
    bool device_given = false;
};

/// Walks the arguments from the top-level command down, one level per subcommand, matching
/// each argument to an option, a subcommand or a positional of the command reached so far.
class Parser {
public:
    // "/usr/bin/orlix" shows as "orlix" in usage lines, and an empty vector falls back to the
    // built-in name. The root level pushed here is what level() relies on to have something to
    // return.
    explicit Parser(std::span<const std::string_view> args) : args_(args) {
        std::string_view name = args.empty() ? grammar::PROGRAM : args[0];
        if (auto slash = name.rfind('/'); slash != std::string_view::npos) {
            name.remove_prefix(slash + 1);
        }
        levels_.push_back(Level{&grammar::root(), std::string(name), {}});
    }

    ParseOutcome run();

private:
    // The reference points into levels_, so it must not be held across a push of a new level.
    Level& level() { return levels_.back(); }

    /// The usage error, reported at the level reached so far.
    ParseExit fail(const UsageMessage& what) {
        return usage_exit(what, *level().command, level().path);
    }

    ParseExit help_exit(const Command& c, const std::string& path) {
        return ParseExit{0, render_help(c, path), {}};
    }

    std::optional<ParseExit> long_option(std::string_view arg, std::size_t& i);
    std::optional<ParseExit> short_cluster(std::string_view arg, std::size_t& i);
    // The index is passed by reference because an option that takes the following argument as its
    // value has to move the run loop past it.
    std::optional<ParseExit> take_option(const Arg& a, std::optional<std::string_view> attached,
                                         std::size_t& i);
    std::optional<ParseExit> positional(std::string_view arg, bool after_escape);
    std::optional<ParseExit> help_subcommand(std::size_t& i);
    std::optional<ParseExit> store(const Arg& a, std::string_view raw);
    /// Where `--` would let the argument through as a value, the error says so.
    bool escape_helps() { return !positionals_of(*level().command).empty(); }
    ParseOutcome finish();

    std::span<const std::string_view> args_;
    std::vector<Level> levels_;
    // Counted across levels, so a count flag given before and after a subcommand adds up.
    unsigned verbose_ = 0;
    std::optional<std::string> device_;
};

ParseOutcome Parser::run() {
    bool after_escape = false;
    // Index 0 is the program name, which the constructor has already used.
    for (std::size_t i = 1; i < args_.size(); ++i) {
        const std::string_view arg = args_[i];
        if (!is_utf8(arg)) return fail(invalid_utf8());
        // Once `help` has been entered, the remaining arguments are command names and are not read
        // as options. help_subcommand returns an exit on every path, so its result is used without
        // a test.
        if (is_help_command(*level().command)) {
            auto r = help_subcommand(i);
            return std::move(*r);
        }
        std::optional<ParseExit> r;
        // The first `--` is dropped and everything after it goes to positional(), including a
        // second `--`.
        if (!after_escape && arg == "--") {
            after_escape = true;
            ++level().args_seen;
            continue;
        }
        // The size tests keep a lone "-" out of both option branches, so it is read as a
        // positional.
        if (!after_escape && arg.size() > 2 && arg.starts_with("--")) {
            ++level().args_seen;
            r = long_option(arg, i);
        } else if (!after_escape && arg.size() > 1 && arg[0] == '-') {
            ++level().args_seen;
            r = short_cluster(arg, i);
        } else {
            r = positional(arg, after_escape);
        }
        if (r) return std::move(*r);
    }
    if (is_help_command(*level().command)) {
        // `help` alone: the help of the command it belongs to.
        const Level& parent = levels_[levels_.size() - 2];
        return help_exit(*parent.command, parent.path);
    }
    return finish();
}

// The split is at the first '=', so "--device=a=b" gives the value "a=b" and "--device=" gives an
// empty one. Names must match in full; abbreviations are not accepted.
std::optional<ParseExit> Parser::long_option(std::string_view arg, std::size_t& i) {
    std::string_view name = arg.substr(2);
    std::optional<std::string_view> attached;
    if (auto eq = name.find('='); eq != std::string_view::npos) {
        attached = name.substr(eq + 1);
        name = name.substr(0, eq);
    }
    const auto options = options_of(*level().command);
    for (const OptionEntry& o : options) {
        if (o.arg->long_name == name) return take_option(*o.arg, attached, i);
    }
    std::vector<std::string_view> longs;
    for (const OptionEntry& o : options) longs.push_back(o.arg->long_name);
    return fail(unknown_long_option(name, longs, escape_helps()));
}

// With flags a and b and an option c, "-abcx" and "-abc=x" both set a and b and give c the value
// "x", while "-abc" takes the value from the next argument.
std::optional<ParseExit> Parser::short_cluster(std::string_view arg, std::size_t& i) {
    const auto options = options_of(*level().command);
    for (std::size_t at = 1; at < arg.size();) {
        // One character of the cluster, which may be more than one byte.
        std::size_t len = 1;
        // UTF-8 continuation bytes have the form 10xxxxxx. Gathering them lets the error show the
        // whole character instead of its first byte.
        while (at + len < arg.size() && (static_cast<unsigned char>(arg[at + len]) & 0xC0) == 0x80) {
            ++len;
        }
        const std::string_view ch = arg.substr(at, len);
        const Arg* found = nullptr;
        if (len == 1) {
            for (const OptionEntry& o : options) {
                if (o.arg->short_name == ch[0]) found = o.arg;
            }
        }
        if (found == nullptr) return fail(unknown_argument(fmt::format("-{}", ch), escape_helps()));
        at += len;
        if (found->kind == Kind::Option) {
            std::optional<std::string_view> attached;
            if (at < arg.size()) {
                std::string_view rest = arg.substr(at);
                // One '=' is a separator and any further one belongs to the value: "-c==x" gives
                // "=x".
                if (rest.starts_with('=')) rest.remove_prefix(1);
                attached = rest;
            }
            return take_option(*found, attached, i);
        }
        if (auto r = take_option(*found, std::nullopt, i)) return r;
    }
    return std::nullopt;
}

std::optional<ParseExit> Parser::take_option(const Arg& a, std::optional<std::string_view> attached,
                                             std::size_t& i) {
    // Help and version are recognised by address, so options_of has to hand out these very objects
    // and not copies of them.
    if (&a == &HELP_FLAG) return help_exit(*level().command, level().path);
    if (&a == &VERSION_FLAG) return ParseExit{0, fmt::format("orlix {}\n", BUILD_ID), {}};
    if (a.kind != Kind::Option && attached) return fail(value_not_expected(*attached, a));
    switch (a.kind) {
        case Kind::Count:
            // finish narrows the count to eight bits; without this stop, 256 would wrap to 0.
            if (verbose_ < 255) ++verbose_;
            return std::nullopt;
        case Kind::Flag:
            // A flag is stored as an entry without values, and its presence is what counts.
            if (level().values.find(a.id) != nullptr) return fail(given_twice(a));
            level().values.entries.push_back({&a, {}});
            return std::nullopt;
        case Kind::Option:
            break;
        case Kind::Positional:
            return std::nullopt;
    }
    std::string_view value;
    if (attached) {
        value = *attached;
    } else {
        // The next argument is the value unless it looks like an option of its own.
        const bool has_next = i + 1 < args_.size();
        const std::string_view next = has_next ? args_[i + 1] : std::string_view{};
        // A lone "-" is accepted as a value. A longer one that begins with a dash has to be
        // attached, as in "--profile=-x".
        if (!has_next || (next.size() > 1 && next[0] == '-')) return fail(value_missing(a));
        // The run loop will not see this argument once the index moves on, so its encoding is
        // checked here.
        if (!is_utf8(next)) return fail(invalid_utf8());
        value = next;
        ++i;
    }
    // A repeat is an error within one level only; a deeper level may give the device again and
    // replace it. The text is kept as given, without convert_value.
    if (a.id == "device") {
        if (level().device_given) return fail(given_twice(a));
        level().device_given = true;
        device_ = std::string(value);  // the deepest level's value wins
        return std::nullopt;
    }
    if (level().values.find(a.id) != nullptr) return fail(given_twice(a));
    return store(a, value);
}

// Values of the same argument gather in one entry, in the order given, which is how a positional
// that may repeat builds its list.
std::optional<ParseExit> Parser::store(const Arg& a, std::string_view raw) {
    auto converted = convert_value(a, raw);
    if (auto* e = std::get_if<UsageMessage>(&converted)) return fail(*e);
    std::string& value = std::get<std::string>(converted);
    auto& entries = level().values.entries;
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const auto& e) { return e.arg == &a; });
    if (it == entries.end()) {
        entries.push_back({&a, {std::move(value)}});
    } else {
        it->values.push_back(std::move(value));
    }
    return std::nullopt;
}

// Subcommand names are tried before positionals, so a value spelled like a subcommand has to come
// after `--`.
std::optional<ParseExit> Parser::positional(std::string_view arg, bool after_escape) {
    const Command& c = *level().command;
    if (!c.subcommands.empty() && !after_escape) {
        for (const Command& sub : c.subcommands) {
            if (sub.name == arg) {
                // The name itself is not counted in args_seen, which lets finish tell a bare
                // subcommand from one that was given something. The new Level, with its path, is
                // complete before the push can move the storage that level() refers to.
                levels_.push_back(Level{&sub, fmt::format("{} {}", level().path, sub.name), {}});
                return std::nullopt;
            }
        }
        if (arg == HELP_COMMAND.name) {
            levels_.push_back(Level{&HELP_COMMAND, fmt::format("{} help", level().path), {}});
            return std::nullopt;
        }
    }
    ++level().args_seen;
    const auto positionals = positionals_of(c);
    if (level().next_positional < positionals.size()) {
        const Arg& a = *positionals[level().next_positional];
        // A positional that may repeat stays current and takes all later values, so one declared
        // after it would get none.
        if (!a.multiple) ++level().next_positional;
        return store(a, arg);
    }
    if (!c.subcommands.empty()) {
        std::vector<std::string_view> names;
        for (const Command& sub : c.subcommands) names.push_back(sub.name);
        names.push_back(HELP_COMMAND.name);
        return fail(unknown_subcommand(arg, names, after_escape));
    }
    // With no positional left to fill, `--` would not help, so the error does not suggest it.
    return fail(unknown_argument(arg, false));
}

// Entered with the index on the first name after `help`. The walk follows grammar commands and
// pushes no levels; it just extends the path that the help text shows.
std::optional<ParseExit> Parser::help_subcommand(std::size_t& i) {
    // `help NAME...`: walk the names from the command that owns this `help`.
    const Level& owner = levels_[levels_.size() - 2];
    const Command* c = owner.command;
    std::string path = owner.path;
    for (; i < args_.size(); ++i) {
        const std::string_view name = args_[i];
        if (!is_utf8(name)) return fail(invalid_utf8());
        const Command* next = nullptr;
        for (const Command& sub : c->subcommands) {
            if (sub.name == name) next = &sub;
        }
        // `help` is not in the subcommand lists, so it is added by hand for commands that have
        // subcommands, which makes `help help` work.
        if (next == nullptr && name == HELP_COMMAND.name && !c->subcommands.empty()) {
            next = &HELP_COMMAND;
        }
        if (next == nullptr) {
            // Leaving the `help` level first makes the error report the command that owns it.
            levels_.pop_back();
            return fail(unknown_help_target(name));
        }
        c = next;
        path += fmt::format(" {}", name);
    }
    return help_exit(*c, path);
}

ParseOutcome Parser::finish() {
    Level& l = level();
    const Command& c = *l.command;
    // A command that has subcommands and also a fill function may run without a subcommand, so it
    // passes this test.
    if (!c.subcommands.empty() && c.fill == nullptr) {
        // Nothing at all after a command that needs a subcommand: show its help instead.
        if (l.args_seen == 0) return ParseExit{2, {}, render_help(c, l.path)};
        return fail(subcommand_missing(l.path, c));
    }
    // All missing positionals are gathered into one message. This runs before the defaults go in,
    // so a default does not satisfy a required positional.
    std::string missing;
    for (const Arg* a : positionals_of(c)) {
        if (a->required && l.values.find(a->id) == nullptr) {
            missing += fmt::format("\n  {}", positional_display(*a));
        }
    }
    if (!missing.empty()) return fail(arguments_missing(missing));
    for (const Arg* a : positionals_of(c)) {
        if (!a->default_value.empty() && l.values.find(a->id) == nullptr) {
            l.values.entries.push_back({a, {std::string(a->default_value)}, true});
        }
    }

    Cli cli;
    cli.verbose = static_cast<std::uint8_t>(verbose_);
    cli.device = device_;
    // Levels are visited from the root down, so a later profile overwrites an earlier one, while
    // json and save hold if any level gave them: "--json" works before or after the subcommand.
    for (const Level& at : levels_) {
        cli.json = cli.json || at.values.flag("json");
        cli.save = cli.save || at.values.flag("save");
        // As with --device, the deepest level's value wins.
        if (const auto* profile = at.values.find("profile"); profile && !profile->values.empty()) {
            cli.profile = profile->values.back();
        }
    }
    // fill sees the deepest level's values alone. When it returns nothing, the command cannot be
    // built and values.missing goes into the error.
    std::optional<CliCommand> command = c.fill != nullptr ? c.fill(l.values) : std::nullopt;
    if (!command) return fail(value_required(l.values.missing));
    cli.command = std::move(*command);
    return cli;
}

}  // namespace

// Each call gets a parser of its own, so nothing carries over between calls.
ParseOutcome parse_command_line(std::span<const std::string_view> args) {
    return Parser(args).run();
}

}  // namespace orlix
