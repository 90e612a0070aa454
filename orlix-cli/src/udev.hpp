#pragma once
// The udev rule that lets the user of the active seat open Razer mice without root: install,
// remove or show it. Installing and removing need root; without it the program asks for consent
// and replaces itself by sudo running the same command line.

#include <initializer_list>
#include <span>
#include <string_view>

#include "cli.hpp"
#include "context.hpp"

namespace orlix {

inline constexpr std::string_view RULES_PATH = "/etc/udev/rules.d/99-orlix-userspace.rules";

inline constexpr std::string_view RULE_BODY =
    "# Grant the local seat user access to Razer HID devices so orlix-cli and\n"
    "# orlix-gui can run without sudo. The uaccess tag is applied by systemd-logind\n"
    "# to the currently-active seat. See systemd.device(7) and udev(7).\n"
    "#\n"
    "# Vendor ID 0x1532 = Razer USA, Ltd.\n"
    "KERNEL==\"hidraw*\", ATTRS{idVendor}==\"1532\", TAG+=\"uaccess\"\n"
    "SUBSYSTEM==\"usb\", ATTRS{idVendor}==\"1532\", TAG+=\"uaccess\"\n";
static_assert(RULE_BODY.size() == 375, "the rule file is exactly these 375 bytes");

/// Returns when the process is root. Otherwise asks for consent on standard error (unless `yes`)
/// and replaces the process by `sudo --preserve-env=PATH <this executable> <argv[1..]>`; returns
/// only with an error (refusal, unreadable answer, failed exec).
CommandResult ensure_root(bool yes, std::span<const char* const> argv);

/// Runs `udevadm` with `args` on the program's own standard streams and waits for it; anything
/// but exit code 0 is an error.
CommandResult run_udevadm(std::initializer_list<const char*> args);

/// Writes the rule file with mode 0644, then reloads udev and re-triggers usb and hidraw.
CommandResult udev_install(bool yes, std::span<const char* const> argv);
/// Removes the rule file and reloads udev; a missing file is success without any reload.
CommandResult udev_uninstall(bool yes, std::span<const char* const> argv);
/// Rule body on standard output; destination and whether it is installed on standard error.
CommandResult udev_show();

}  // namespace orlix
