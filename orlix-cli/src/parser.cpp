#include "parser.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "build_id.hpp"
#include "text.hpp"

namespace orlix {

using grammar::Arg;
using grammar::Command;
using grammar::Kind;
using grammar::Type;

namespace {

// The `help` subcommand that every command with subcommands has.
constexpr Arg HELP_TARGETS{.id = "subcommand", .kind = Kind::Positional, .value_name = "COMMAND",
                           .multiple = true, .help = "Print help for the subcommand(s)"};
constexpr Command HELP_COMMAND{"help", grammar::HELP_ABOUT, {&HELP_TARGETS, 1}, {}};

constexpr Arg HELP_FLAG{.id = "help", .kind = Kind::Flag, .short_name = 'h', .long_name = "help",
                        .help = "Print help"};
constexpr Arg VERSION_FLAG{.id = "version", .kind = Kind::Flag, .short_name = 'V',
                           .long_name = "version", .help = "Print version"};

bool is_help_command(const Command& c) { return &c == &HELP_COMMAND; }

/// An option as the help lists it, with the order in which it is listed.
struct OptionEntry {
    const Arg* arg;
    std::size_t order;  ///< own options by position, globals by theirs, help and version last
};

std::vector<OptionEntry> options_of(const Command& c) {
    std::vector<OptionEntry> out;
    if (is_help_command(c)) return out;
    std::size_t own = 0;
    for (const Arg& a : c.args) {
        if (a.kind != Kind::Positional) out.push_back({&a, own++});
    }
    std::size_t g = 0;
    for (const Arg& a : grammar::globals()) out.push_back({&a, g++});
    out.push_back({&HELP_FLAG, 999});
    if (&c == &grammar::root()) out.push_back({&VERSION_FLAG, 999});
    return out;
}

std::vector<const Arg*> positionals_of(const Command& c) {
    std::vector<const Arg*> out;
    for (const Arg& a : c.args) {
        if (a.kind == Kind::Positional) out.push_back(&a);
    }
    return out;
}

/// "<COLOR>", "[DPI]", "[STAGES]..."
std::string positional_display(const Arg& a) {
    std::string s = a.required ? fmt::format("<{}>", a.value_name)
                               : fmt::format("[{}]", a.value_name);
    if (a.multiple) s += "...";
    return s;
}

/// "--device <VID:PID>", "--verbose...", "--yes": how messages name an option.
std::string long_display(const Arg& a) {
    std::string s = fmt::format("--{}", a.long_name);
    if (a.kind == Kind::Option) s += fmt::format(" <{}>", a.value_name);
    if (a.kind == Kind::Count) s += "...";
    return s;
}

std::string arg_display(const Arg& a) {
    return a.kind == Kind::Positional ? positional_display(a) : long_display(a);
}

// ---- suggestions --------------------------------------------------------------------------

double jaro(std::string_view a, std::string_view b) {
    if (a.empty() && b.empty()) return 1.0;
    if (a.empty() || b.empty()) return 0.0;
    const std::size_t window = std::max<std::size_t>(std::max(a.size(), b.size()) / 2, 1) - 1;
    std::vector<bool> a_hit(a.size()), b_hit(b.size());
    std::size_t matches = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::size_t lo = i > window ? i - window : 0;
        const std::size_t hi = std::min(b.size(), i + window + 1);
        for (std::size_t j = lo; j < hi; ++j) {
            if (!b_hit[j] && a[i] == b[j]) {
                a_hit[i] = b_hit[j] = true;
                ++matches;
                break;
            }
        }
    }
    if (matches == 0) return 0.0;
    std::size_t transpositions = 0;
    for (std::size_t i = 0, j = 0; i < a.size(); ++i) {
        if (!a_hit[i]) continue;
        while (!b_hit[j]) ++j;
        if (a[i] != b[j]) ++transpositions;
        ++j;
    }
    const double m = static_cast<double>(matches);
    return (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) +
            (m - static_cast<double>(transpositions) / 2.0) / m) /
           3.0;
}

/// Names close to `typed`, least similar first.
std::vector<std::string_view> similar(std::string_view typed,
                                      const std::vector<std::string_view>& names) {
    std::vector<std::pair<double, std::string_view>> scored;
    for (std::string_view n : names) {
        const double confidence = jaro(typed, n);
        if (confidence > 0.7) scored.emplace_back(confidence, n);
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string_view> out;
    for (const auto& s : scored) out.push_back(s.second);
    return out;
}

// ---- the parser ---------------------------------------------------------------------------

struct Level {
    const Command* command;
    std::string path;
    grammar::Values values;
    std::size_t next_positional = 0;
    std::size_t args_seen = 0;  ///< arguments given at this level, the subcommand name excluded
    bool device_given = false;
};

class Parser {
public:
    explicit Parser(std::span<const std::string_view> args) : args_(args) {
        std::string_view name = args.empty() ? grammar::PROGRAM : args[0];
        if (auto slash = name.rfind('/'); slash != std::string_view::npos) {
            name.remove_prefix(slash + 1);
        }
        levels_.push_back(Level{&grammar::root(), std::string(name), {}});
    }

    ParseOutcome run();

private:
    Level& level() { return levels_.back(); }

    ParseExit usage_error(const std::string& message, const std::vector<std::string>& tips = {}) {
        std::string text = fmt::format("error: {}\n", message);
        if (!tips.empty()) {
            for (const auto& t : tips) text += fmt::format("\n  tip: {}", t);
            text += "\n";
        }
        text += fmt::format("\nUsage: {}\n\nFor more information, try '--help'.\n",
                            render_usage(*level().command, level().path));
        return ParseExit{2, {}, std::move(text)};
    }

    ParseExit help_exit(const Command& c, const std::string& path) {
        return ParseExit{0, render_help(c, path), {}};
    }

    std::optional<ParseExit> long_option(std::string_view arg, std::size_t& i);
    std::optional<ParseExit> short_cluster(std::string_view arg, std::size_t& i);
    std::optional<ParseExit> take_option(const Arg& a, std::optional<std::string_view> attached,
                                         std::size_t& i);
    std::optional<ParseExit> positional(std::string_view arg, bool after_escape);
    std::optional<ParseExit> help_subcommand(std::size_t& i);
    std::optional<ParseExit> store(const Arg& a, std::string_view raw);
    std::optional<ParseExit> unknown_argument(const std::string& shown, bool offer_escape);
    ParseOutcome finish();

    std::span<const std::string_view> args_;
    std::vector<Level> levels_;
    unsigned verbose_ = 0;
    std::optional<std::string> device_;
};

ParseOutcome Parser::run() {
    bool after_escape = false;
    for (std::size_t i = 1; i < args_.size(); ++i) {
        const std::string_view arg = args_[i];
        if (!is_utf8(arg)) return usage_error("invalid UTF-8 was detected in one or more arguments");
        if (is_help_command(*level().command)) {
            auto r = help_subcommand(i);
            return std::move(*r);
        }
        std::optional<ParseExit> r;
        if (!after_escape && arg == "--") {
            after_escape = true;
            ++level().args_seen;
            continue;
        }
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
    const auto close = similar(name, longs);
    if (!close.empty()) {
        return usage_error(fmt::format("unexpected argument '--{}' found", name),
                           {fmt::format("a similar argument exists: '--{}'", close.back())});
    }
    return unknown_argument(fmt::format("--{}", name), true);
}

std::optional<ParseExit> Parser::short_cluster(std::string_view arg, std::size_t& i) {
    const auto options = options_of(*level().command);
    for (std::size_t at = 1; at < arg.size();) {
        // One character of the cluster, which may be more than one byte.
        std::size_t len = 1;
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
        if (found == nullptr) return unknown_argument(fmt::format("-{}", ch), true);
        at += len;
        if (found->kind == Kind::Option) {
            std::optional<std::string_view> attached;
            if (at < arg.size()) {
                std::string_view rest = arg.substr(at);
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
    if (&a == &HELP_FLAG) return help_exit(*level().command, level().path);
    if (&a == &VERSION_FLAG) return ParseExit{0, fmt::format("orlix {}\n", BUILD_ID), {}};
    if (a.kind != Kind::Option && attached) {
        return usage_error(fmt::format("unexpected value '{}' for '{}' found; no more were expected",
                                       *attached, long_display(a)));
    }
    switch (a.kind) {
        case Kind::Count:
            if (verbose_ < 255) ++verbose_;
            return std::nullopt;
        case Kind::Flag:
            if (level().values.find(a.id) != nullptr) {
                return usage_error(
                    fmt::format("the argument '{}' cannot be used multiple times", long_display(a)));
            }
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
        if (!has_next || (next.size() > 1 && next[0] == '-')) {
            return usage_error(
                fmt::format("a value is required for '{}' but none was supplied", long_display(a)));
        }
        if (!is_utf8(next)) {
            return usage_error("invalid UTF-8 was detected in one or more arguments");
        }
        value = next;
        ++i;
    }
    if (a.id == "device") {
        if (level().device_given) {
            return usage_error(
                fmt::format("the argument '{}' cannot be used multiple times", long_display(a)));
        }
        level().device_given = true;
        device_ = std::string(value);  // the deepest level's value wins
        return std::nullopt;
    }
    if (level().values.find(a.id) != nullptr) {
        return usage_error(
            fmt::format("the argument '{}' cannot be used multiple times", long_display(a)));
    }
    return store(a, value);
}

std::optional<ParseExit> Parser::store(const Arg& a, std::string_view raw) {
    std::string value(raw);
    if (a.type != Type::Text) {
        const std::int64_t max = a.type == Type::U8 ? 255 : 65535;
        auto parsed = parse_i64(raw);
        if (auto* e = std::get_if<IntError>(&parsed)) {
            return usage_error(fmt::format("invalid value '{}' for '{}': {}", raw, arg_display(a),
                                           describe(*e)));
        }
        const std::int64_t n = std::get<std::int64_t>(parsed);
        if (n < 0 || n > max) {
            return usage_error(fmt::format("invalid value '{}' for '{}': {} is not in 0..={}", n,
                                           arg_display(a), n, max));
        }
        value = std::to_string(n);
    }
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

std::optional<ParseExit> Parser::positional(std::string_view arg, bool after_escape) {
    const Command& c = *level().command;
    if (!c.subcommands.empty() && !after_escape) {
        for (const Command& sub : c.subcommands) {
            if (sub.name == arg) {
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
        if (!a.multiple) ++level().next_positional;
        return store(a, arg);
    }
    if (!c.subcommands.empty()) {
        std::vector<std::string_view> names;
        for (const Command& sub : c.subcommands) names.push_back(sub.name);
        names.push_back(HELP_COMMAND.name);
        if (after_escape && std::find(names.begin(), names.end(), arg) != names.end()) {
            return usage_error(fmt::format("unexpected argument '--' found"),
                               {fmt::format("subcommand '{}' exists; to use it, remove the '--' "
                                            "before it",
                                            arg)});
        }
        const auto close = similar(arg, names);
        if (!close.empty()) {
            std::string tip = close.size() == 1 ? "a similar subcommand exists: "
                                                : "some similar subcommands exist: ";
            for (std::size_t k = 0; k < close.size(); ++k) {
                tip += fmt::format("{}'{}'", k == 0 ? "" : ", ", close[k]);
            }
            return usage_error(fmt::format("unrecognized subcommand '{}'", arg), {tip});
        }
        return usage_error(fmt::format("unrecognized subcommand '{}'", arg));
    }
    return unknown_argument(std::string(arg), false);
}

std::optional<ParseExit> Parser::unknown_argument(const std::string& shown, bool offer_escape) {
    std::vector<std::string> tips;
    if (offer_escape && !positionals_of(*level().command).empty()) {
        tips.push_back(fmt::format("to pass '{}' as a value, use '-- {}'", shown, shown));
    }
    return usage_error(fmt::format("unexpected argument '{}' found", shown), tips);
}

std::optional<ParseExit> Parser::help_subcommand(std::size_t& i) {
    // `help NAME...`: walk the names from the command that owns this `help`.
    const Level& owner = levels_[levels_.size() - 2];
    const Command* c = owner.command;
    std::string path = owner.path;
    for (; i < args_.size(); ++i) {
        const std::string_view name = args_[i];
        if (!is_utf8(name)) return usage_error("invalid UTF-8 was detected in one or more arguments");
        const Command* next = nullptr;
        for (const Command& sub : c->subcommands) {
            if (sub.name == name) next = &sub;
        }
        if (next == nullptr && name == HELP_COMMAND.name && !c->subcommands.empty()) {
            next = &HELP_COMMAND;
        }
        if (next == nullptr) {
            levels_.pop_back();
            return usage_error(fmt::format("unrecognized subcommand '{}'", name));
        }
        c = next;
        path += fmt::format(" {}", name);
    }
    return help_exit(*c, path);
}

ParseOutcome Parser::finish() {
    Level& l = level();
    const Command& c = *l.command;
    if (!c.subcommands.empty()) {
        // Nothing at all after a command that needs a subcommand: show its help instead.
        if (l.args_seen == 0) return ParseExit{2, {}, render_help(c, l.path)};
        std::string names;
        for (const Command& sub : c.subcommands) names += fmt::format("{}, ", sub.name);
        names += HELP_COMMAND.name;
        return usage_error(fmt::format(
            "'{}' requires a subcommand but one was not provided\n  [subcommands: {}]", l.path,
            names));
    }
    std::string missing;
    for (const Arg* a : positionals_of(c)) {
        if (a->required && l.values.find(a->id) == nullptr) {
            missing += fmt::format("\n  {}", positional_display(*a));
        }
    }
    if (!missing.empty()) {
        return usage_error(
            fmt::format("the following required arguments were not provided:{}", missing));
    }
    for (const Arg* a : positionals_of(c)) {
        if (!a->default_value.empty() && l.values.find(a->id) == nullptr) {
            l.values.entries.push_back({a, {std::string(a->default_value)}, true});
        }
    }

    Cli cli;
    cli.verbose = static_cast<std::uint8_t>(verbose_);
    cli.device = device_;
    for (const Level& at : levels_) cli.json = cli.json || at.values.flag("json");
    std::optional<CliCommand> command = c.fill != nullptr ? c.fill(l.values) : std::nullopt;
    if (!command) {
        return usage_error(
            l.values.missing.empty()
                ? std::string("a subcommand is required but one was not provided")
                : fmt::format("the following required argument was not provided: {}",
                              l.values.missing));
    }
    cli.command = std::move(*command);
    return cli;
}

}  // namespace

std::string render_usage(const Command& c, std::string_view path) {
    std::string usage(path);
    if (!options_of(c).empty()) usage += " [OPTIONS]";
    for (const Arg* a : positionals_of(c)) {
        usage += ' ';
        usage += positional_display(*a);
    }
    if (!c.subcommands.empty()) usage += " <COMMAND>";
    return usage;
}

std::string render_help(const Command& c, std::string_view path) {
    std::string out;
    if (!c.about.empty()) out += fmt::format("{}\n\n", c.about);
    out += fmt::format("Usage: {}\n", render_usage(c, path));

    if (!c.subcommands.empty()) {
        std::size_t width = HELP_COMMAND.name.size();
        for (const Command& sub : c.subcommands) width = std::max(width, sub.name.size());
        out += "\nCommands:\n";
        for (const Command& sub : c.subcommands) {
            out += fmt::format("  {:<{}}  {}\n", sub.name, width, sub.about);
        }
        out += fmt::format("  {:<{}}  {}\n", HELP_COMMAND.name, width, HELP_COMMAND.about);
    }

    const auto positionals = positionals_of(c);
    if (!positionals.empty()) {
        std::size_t width = 0;
        for (const Arg* a : positionals) width = std::max(width, positional_display(*a).size());
        out += "\nArguments:\n";
        for (const Arg* a : positionals) {
            std::string help(a->help);
            if (!a->default_value.empty()) {
                help += fmt::format("{}[default: {}]", help.empty() ? "" : " ", a->default_value);
            }
            out += fmt::format("  {:<{}}  {}\n", positional_display(*a), width, help);
        }
    }

    auto options = options_of(c);
    if (!options.empty()) {
        // Listed by position, then by name: short letter first (lower case before upper),
        // long name for options without a short form.
        auto key = [](const OptionEntry& o) {
            std::string k;
            if (o.arg->short_name != 0) {
                const char s = o.arg->short_name;
                k += static_cast<char>(s >= 'A' && s <= 'Z' ? s - 'A' + 'a' : s);
                k += (s >= 'A' && s <= 'Z') ? '1' : '0';
            } else {
                k = o.arg->long_name;
            }
            return std::make_pair(o.order, k);
        };
        std::stable_sort(options.begin(), options.end(),
                         [&](const auto& x, const auto& y) { return key(x) < key(y); });
        std::size_t width = 0;
        for (const OptionEntry& o : options) width = std::max(width, long_display(*o.arg).size());
        out += "\nOptions:\n";
        for (const OptionEntry& o : options) {
            const std::string shortp =
                o.arg->short_name != 0 ? fmt::format("-{}, ", o.arg->short_name) : "    ";
            out += fmt::format("  {}{:<{}}  {}\n", shortp, long_display(*o.arg), width, o.arg->help);
        }
    }
    return out;
}

ParseOutcome parse_command_line(std::span<const std::string_view> args) {
    return Parser(args).run();
}

}  // namespace orlix
