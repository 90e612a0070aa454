#pragma once
// The failure value of every subcommand, and the report the entry point prints for it.

#include <string>
#include <system_error>
#include <vector>

#include "orlix/hid/error.hpp"

namespace orlix {

struct CommandError {
    std::string message;              ///< may contain line breaks
    std::vector<std::string> causes;  ///< outermost first

    /// Display text and cause chain of a device error.
    static CommandError from(const hid::DeviceError& error);
    static CommandError plain(std::string message) { return {std::move(message), {}}; }
    /// `context` over another failure: its message and causes become the causes.
    static CommandError wrap(std::string context, CommandError inner);
    /// `context` over an operating-system error: "<system text> (os error N)".
    static CommandError wrap_os(std::string context, int error_number);
};

/// "Error: ...", then a "Caused by:" section when there are causes; ends in a line break.
std::string render_report(const CommandError& error);

}  // namespace orlix
