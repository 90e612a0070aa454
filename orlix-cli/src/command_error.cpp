/*
 * Builds a command's failure value and renders it as text. The factories fill a message and its
 * causes, outermost first, and the report lists a single cause plainly but numbers several.
 */
#include "command_error.hpp"

#include <fmt/format.h>

#include <cstring>

namespace orlix {

CommandError CommandError::from(const hid::DeviceError& error) {
    CommandError e{error.display(), {}};
    if (const hid::HidFailure* cause = error.cause()) e.causes.push_back(cause->display());
    return e;
}

// Wrapping message "b" with cause "c" in context "a" gives message "a" with causes "b", "c".
CommandError CommandError::wrap(std::string context, CommandError inner) {
    CommandError e{std::move(context), {std::move(inner.message)}};
    for (auto& c : inner.causes) e.causes.push_back(std::move(c));
    return e;
}

CommandError CommandError::wrap_os(std::string context, int error_number) {
    return wrap(std::move(context),
                plain(fmt::format("{} (os error {})", std::strerror(error_number), error_number)));
}

namespace {

// Indents only what follows a line break; the caller writes the first line's indent.
void append_indented(std::string& out, const std::string& text, std::string_view indent) {
    for (char c : text) {
        out += c;
        if (c == '\n') out += indent;
    }
}

}  // namespace

std::string render_report(const CommandError& error) {
    std::string out = "Error: " + error.message + "\n";
    if (error.causes.empty()) return out;
    out += "\nCaused by:\n";
    if (error.causes.size() == 1) {
        out += "    ";
        append_indented(out, error.causes[0], "    ");
        return out + "\n";
    }
    for (std::size_t i = 0; i < error.causes.size(); ++i) {
        // Five columns for the number plus ": " make seven, the width of the indent for
        // continuation lines.
        out += fmt::format("{:>5}: ", i);
        append_indented(out, error.causes[i], "       ");
        out += "\n";
    }
    return out;
}

}  // namespace orlix
