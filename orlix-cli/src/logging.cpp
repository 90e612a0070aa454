/*
 * Turns a filter text, a verbosity count and the colour variables into one process-wide logger
 * that the device library reaches through two installed functions. init fills that state step by
 * step and installs the functions last, so no record arrives through them while it is half built.
 * A record is checked against the directives, then against the message pattern, laid out by
 * format_record and written to standard error. The parsing, matching and layout functions work
 * from their arguments alone and leave the shared state untouched.
 */
#include "logging.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "text.hpp"

namespace orlix::logging {

namespace {

// Accepts any ASCII letter case, so "WARN" and "Warn" both give Level::Warn. No result means that
// the word is not a level, which parse_filter reads as a target or as an error, depending on where
// the word stood.
std::optional<Level> parse_level(std::string_view word) {
    static constexpr std::pair<std::string_view, Level> LEVELS[] = {
        {"off", Level::Off},   {"error", Level::Error}, {"warn", Level::Warn},
        {"info", Level::Info}, {"debug", Level::Debug}, {"trace", Level::Trace},
    };
    for (const auto& [name, level] : LEVELS) {
        // Equal lengths are what make word[i] a valid index for every i below.
        if (name.size() != word.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size(); ++i) {
            char c = word[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            same = same && c == name[i];
        }
        if (same) return level;
    }
    return std::nullopt;
}

std::string_view trim_ascii(std::string_view s) {
    // Blanks around a directive are the blanks a user types in a shell variable.
    return trim_unicode(s);
}

}  // namespace

// For example, "info,orlix_hid=trace/usb" gives the directives {"", Info} and {"orlix_hid", Trace}
// and the pattern "usb". A bad item costs a warning and is skipped, while the items around it
// still count.
Filter parse_filter(std::string_view spec) {
    Filter filter;
    std::string_view mods = spec;
    if (auto slash = spec.find('/'); slash != std::string_view::npos) {
        // With two slashes it is unclear where the pattern starts, so nothing of the text is used
        // and the filter falls back to errors from every target.
        if (spec.find('/', slash + 1) != std::string_view::npos) {
            filter.warnings.push_back(fmt::format(
                "warning: invalid logging spec '{}' (too many '/'s), ignoring it", spec));
            filter.directives.push_back({"", Level::Error});
            return filter;
        }
        mods = spec.substr(0, slash);
        filter.pattern = std::string(spec.substr(slash + 1));
    }
    while (!mods.empty()) {
        const auto comma = mods.find(',');
        const std::string_view item = trim_ascii(mods.substr(0, comma));
        mods = comma == std::string_view::npos ? std::string_view{} : mods.substr(comma + 1);
        if (item.empty()) continue;
        const auto eq = item.find('=');
        if (eq == std::string_view::npos) {
            // A lone word is tried as a level first: "debug" sets the level for every target,
            // while "orlix_hid" is taken as a target with all its records on.
            if (auto level = parse_level(item)) {
                filter.directives.push_back({"", *level});
            } else {
                filter.directives.push_back({std::string(item), Level::Trace});
            }
            continue;
        }
        const std::string_view target = item.substr(0, eq);
        const std::string_view word = trim_ascii(item.substr(eq + 1));
        if (word.find('=') != std::string_view::npos) {
            filter.warnings.push_back(
                fmt::format("warning: invalid logging spec '{}', ignoring it", item));
            continue;
        }
        // "orlix_hid=" means the same as "orlix_hid" alone.
        if (word.empty()) {
            filter.directives.push_back({std::string(target), Level::Trace});
        } else if (auto level = parse_level(word)) {
            filter.directives.push_back({std::string(target), *level});
        } else {
            filter.warnings.push_back(
                fmt::format("warning: invalid logging spec '{}', ignoring it", item));
        }
    }
    // Also reached by a text with nothing but a pattern: "/usb" shows the errors that match "usb".
    if (filter.directives.empty()) filter.directives.push_back({"", Level::Error});
    // allows reads this list from the back, so the longest target must come last. The sort has to
    // be stable: for "info,debug" both targets are empty, and debug wins because it stays behind
    // info.
    std::stable_sort(
        filter.directives.begin(), filter.directives.end(),
        [](const Directive& a, const Directive& b) { return a.target.size() < b.target.size(); });
    return filter;
}

std::optional<MessagePattern> compile_pattern(const Filter& filter, std::string* warning) {
    if (!filter.pattern) return std::nullopt;
    const std::string& p = *filter.pattern;
    auto refuse = [&](std::string_view why) {
        if (warning != nullptr) *warning = fmt::format("warning: invalid regex filter - {}", why);
        return std::nullopt;
    };
    if (p.size() > MAX_PATTERN_LENGTH) {
        return refuse(fmt::format("pattern longer than {} bytes", MAX_PATTERN_LENGTH));
    }
    // Checked before anything else, so that a pattern with one gets this reason whatever else
    // is wrong with it.
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        // In two backslashes followed by a 1, the first escapes the second and the 1 is a plain
        // digit, so the pair is stepped over. A single backslash before the 1 is refused.
        if (p[i] != '\\') continue;
        if (p[i + 1] >= '1' && p[i + 1] <= '9') return refuse("backreferences are not supported");
        ++i;  // the escaped character is not an escape of its own
    }
    std::string reason;
    auto program = pattern::compile(p, reason);
    if (!program) return refuse(reason);
    return MessagePattern(std::move(*program));
}

// Targets match as plain text prefixes, so "orlix" covers "orlix_hid::transport" too. Levels grow
// with detail: a Debug directive lets Info through and holds back Trace.
bool allows(const Filter& filter, Level level, std::string_view target) {
    // The longest matching target decides; among equally long ones, the one given last.
    for (auto it = filter.directives.rbegin(); it != filter.directives.rend(); ++it) {
        if (target.starts_with(it->target)) return level <= it->level;
    }
    // A target that no directive covers is silent: with "orlix_cli=info" alone, nothing from
    // orlix_hid is shown.
    return false;
}

// The level's number indexes both tables, so their order has to follow the enum, with Off at 0.
// Names are padded to five columns, as in "[INFO  orlix_cli] ".
std::string format_record(Level level, std::string_view target, std::string_view message,
                          bool colour) {
    static constexpr std::string_view NAMES[] = {"", "ERROR", "WARN", "INFO", "DEBUG", "TRACE"};
    static constexpr std::string_view STYLES[] = {"",         "\x1b[1m\x1b[31m", "\x1b[33m",
                                                  "\x1b[32m", "\x1b[34m",        "\x1b[36m"};
    const auto i = static_cast<std::size_t>(level);
    std::string out;
    if (colour) {
        out = fmt::format("\x1b[90m[\x1b[0m{}{:<5}\x1b[0m {}\x1b[90m]\x1b[0m ", STYLES[i], NAMES[i],
                          target);
    } else {
        out = fmt::format("[{:<5} {}] ", NAMES[i], target);
    }
    // A line break continues the record on an indented line; any other control character
    // (from device text, say) is shown escaped and cannot act on the terminal.
    for (std::size_t start = 0;;) {
        // On the last line `end` is npos, and the oversized count passed to substr is cut to what
        // remains.
        const std::size_t end = message.find('\n', start);
        append_escaped(out, message.substr(start, end - start));
        if (end == std::string_view::npos) break;
        out += "\n    ";
        start = end + 1;
    }
    out += '\n';
    return out;
}

// The first rule that applies decides, so the order of the tests is the precedence: the style
// variable, NO_COLOR, CLICOLOR_FORCE, CLICOLOR=0, and then the terminal.
bool decide_colour(const ColourInputs& in) {
    if (in.style != nullptr) {
        // Any other style, such as "auto", leaves the decision to the rules below.
        const std::string_view style = in.style;
        if (style == "always") return true;
        if (style == "never") return false;
    }
    // A variable set to empty text counts as unset here.
    auto set = [](const char* v) { return v != nullptr && *v != '\0'; };
    if (set(in.no_color)) return false;
    if (set(in.clicolor_force)) return true;
    if (in.clicolor != nullptr && std::string_view(in.clicolor) == "0") return false;
    if (!in.stderr_is_terminal) return false;
    if (in.term != nullptr && std::string_view(in.term) != "dumb") return true;
    if (in.clicolor != nullptr || in.ci != nullptr) return true;
    return false;
}

const char* level_for_verbosity(unsigned count) {
    static constexpr const char* LEVELS[] = {"warn", "info", "debug", "trace"};
    // Counts above 3 stay at "trace" and within the table.
    return LEVELS[std::min(count, 3u)];
}

namespace {

struct Logger {
    Filter filter;
    std::optional<MessagePattern> pattern;
    bool colour = false;
};

// Until init has run the directive list is empty, so allows turns every record down.
Logger g_logger;

bool sink_enabled(Level level, std::string_view target) {
    return allows(g_logger.filter, level, target);
}

void sink_write(Level level, std::string_view target, std::string_view message) {
    if (!allows(g_logger.filter, level, target)) return;
    if (g_logger.pattern && !g_logger.pattern->found_in(message)) return;
    const std::string line = format_record(level, target, message, g_logger.colour);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

/// The variable's value when it is set and valid text.
const char* text_variable(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && is_utf8(v) ? v : nullptr;
}

}  // namespace

void init(unsigned verbosity) {
    std::string spec;
    // A filter in the environment replaces the -v count entirely, even when it is empty, which
    // then leaves errors only. Without one, -vv becomes "orlix_cli=debug,orlix_hid=debug".
    if (const char* v = text_variable(FILTER_VARIABLE)) {
        spec = v;
    } else {
        const char* level = level_for_verbosity(verbosity);
        spec = fmt::format("orlix_cli={},orlix_hid={}", level, level);
    }
    g_logger.filter = parse_filter(spec);
    // A warning that cannot be written does not stop the command (the run's status tells).
    for (const auto& w : g_logger.filter.warnings) std::fprintf(stderr, "%s\n", w.c_str());
    std::string warning;
    g_logger.pattern = compile_pattern(g_logger.filter, &warning);
    if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
    // The values are matched to the fields of ColourInputs by position, so both must keep the same
    // order.
    g_logger.colour = decide_colour(ColourInputs{
        text_variable(STYLE_VARIABLE), std::getenv("NO_COLOR"), std::getenv("CLICOLOR_FORCE"),
        std::getenv("CLICOLOR"), std::getenv("TERM"), std::getenv("CI"), isatty(2) == 1});
    hid::log::install({sink_enabled, sink_write});
}

}  // namespace orlix::logging
