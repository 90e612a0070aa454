#pragma once
// The process-wide logger: filter directives, an optional message filter, colour, and the
// one-line record layout on standard error.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orlix/hid/log.hpp"
#include "pattern/pattern.hpp"

namespace orlix::logging {

using hid::log::Level;

inline constexpr const char* FILTER_VARIABLE = "ORLIX_LOG";
inline constexpr const char* STYLE_VARIABLE = "ORLIX_LOG_STYLE";

struct Directive {
    std::string target;  ///< empty: every target
    Level level;
};

/// A parsed filter specification: "target=level,level,target/regex".
struct Filter {
    std::vector<Directive> directives;   ///< shortest target first; the longest match decides
    std::optional<std::string> pattern;  ///< message filter, compiled only when present
    std::vector<std::string> warnings;   ///< one line each, without the line break
};

Filter parse_filter(std::string_view spec);

/// Longest message pattern accepted: a filter is typed by hand, and a bound on its length
/// bounds the work and memory of compiling it.
inline constexpr std::size_t MAX_PATTERN_LENGTH = 256;

/// A compiled message pattern. Matching takes time linear in the message, whatever the
/// pattern (see pattern/pattern.hpp).
class MessagePattern {
  public:
    explicit MessagePattern(pattern::Program program) : program_(std::move(program)) {}

    /// Whether the pattern matches somewhere in `message`.
    bool found_in(std::string_view message) const { return pattern::found_in(program_, message); }

  private:
    pattern::Program program_;
};

/// The filter's message pattern, compiled; nothing when there is none or it cannot be used
/// (then `warning` says why, when given).
std::optional<MessagePattern> compile_pattern(const Filter& filter, std::string* warning = nullptr);

/// Whether `filter` lets a record of this level and target through (message filter aside).
bool allows(const Filter& filter, Level level, std::string_view target);

/// "[DEBUG orlix_hid::transport] message", continuation lines indented by four spaces.
std::string format_record(Level level, std::string_view target, std::string_view message,
                          bool colour);

/// What the environment says about colour, given whether standard error is a terminal.
struct ColourInputs {
    const char* style = nullptr;  ///< ORLIX_LOG_STYLE
    const char* no_color = nullptr;
    const char* clicolor_force = nullptr;
    const char* clicolor = nullptr;
    const char* term = nullptr;
    const char* ci = nullptr;
    bool stderr_is_terminal = false;
};
bool decide_colour(const ColourInputs& in);

/// The level name for a -v count: warn, info, debug, trace.
const char* level_for_verbosity(unsigned count);

/// Configures the logger once from the -v count and the environment, and connects the
/// device library to it. Writes the filter's warnings to standard error.
void init(unsigned verbosity);

}  // namespace orlix::logging
