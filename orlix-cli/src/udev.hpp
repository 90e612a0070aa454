#pragma once
// The udev rule that lets the user of the active seat open Razer mice without root: install,
// remove or show it. Installing and removing need root; without it the program asks for consent
// and replaces itself by sudo (or run0, or pkexec) running the same command line.

#include <initializer_list>
#include <span>
#include <string_view>

#include "cli.hpp"
#include "context.hpp"
#include "udev_rule.hpp"

namespace orlix {

/// The longest consent answer read, line feed included; a longer line is a refusal.
inline constexpr std::size_t CONSENT_LINE_MAX = 256;

/// Returns when the process is root. Otherwise finds the first of sudo, run0 and pkexec on the
/// PATH (an error naming all three when there is none), asks for consent on standard error
/// (unless `yes`; `grant`, when not empty, is the prompt's first line; `action` names the
/// command in the refusal) and replaces the process by `<tool> <this executable> <argv[1..]>`;
/// returns only with an error (no tool, refusal, unreadable answer, failed exec).
CommandResult ensure_root(bool yes, std::string_view action, std::string_view grant,
                          std::span<const char* const> argv);

/// Reloads the rules and re-triggers usb and hidraw with `udevadm` taken from the system
/// directories (never through PATH), run with a minimal environment on the program's own
/// standard streams. A missing `udevadm` or any exit but code 0 is an error whose report starts
/// with `state` (what was already done on disk) and names the commands that finish by hand.
CommandResult reload_udev(std::string_view state);

// With --json each action leaves the state afterwards as its document instead of its text.

/// Writes the rule file atomically with mode 0644, removes an earlier version's file, then
/// reloads udev and re-triggers usb and hidraw.
CommandResult udev_install(bool yes, std::span<const char* const> argv, Output& output);
/// Removes the rule file (and an earlier version's) and reloads udev; nothing to remove is
/// success without any reload.
CommandResult udev_uninstall(bool yes, std::span<const char* const> argv, Output& output);
/// Rule body on standard output; destination and what is installed on standard error.
CommandResult udev_show(Output& output);

}  // namespace orlix
