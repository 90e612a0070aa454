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
/// (unless `yes`; `grant`, when not empty, is the prompt's first line, `needs` completes "This
/// needs root to "; `action` names the command in the refusal) and replaces the process by
/// `<tool> <this executable> <argv[1..]>`; returns only with an error (no tool, refusal,
/// unreadable answer, failed exec).
CommandResult ensure_root(bool yes, std::string_view action, std::string_view grant,
                          std::string_view needs, std::span<const char* const> argv);

// With --json each action leaves the state afterwards as its document instead of its text.

/// Writes the rule file atomically with mode 0644 and removes an earlier version's file; unless
/// the package's units are there, writes the user units (running this very binary) and the
/// resume unit to /etc/systemd with the links that enable them. Then reloads udev and
/// re-triggers usb and hidraw, and has a running systemd read its units again. `udevadm` and
/// `systemctl` come from the system directories (never through PATH) and run with a minimal
/// environment on the program's own standard streams; a missing one or any exit but code 0 is
/// an error that says what is already on disk and names the commands that finish by hand.
CommandResult udev_install(bool yes, std::span<const char* const> argv, Output& output);
/// Removes the rule file (and an earlier version's) and the units and links that orlix wrote
/// (nothing of the same names that it did not), then reloads udev (and systemd after a system
/// unit went); nothing to remove is success without any reload.
CommandResult udev_uninstall(bool yes, std::span<const char* const> argv, Output& output);
/// Rule body on standard output; destination, what is installed and every unit path with
/// whether it is there on standard error.
CommandResult udev_show(Output& output);

}  // namespace orlix
