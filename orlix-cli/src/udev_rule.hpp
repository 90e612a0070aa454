#pragma once
// The access rule itself: where it lives, its text (made from the catalogue, so that a new model
// needs no edit here) and what the system holds now. Printing is left to the callers.

#include <string>
#include <string_view>
#include <vector>

namespace orlix {

/// Where `udev install` writes the rule. It must sort before 73-seat-late.rules, which turns the
/// uaccess tag into an access grant; a later file tags the node too late to matter.
inline constexpr std::string_view RULES_PATH = "/etc/udev/rules.d/70-orlix-userspace.rules";
/// Where earlier versions wrote it: too late in the order to grant anything.
inline constexpr std::string_view LEGACY_RULES_PATH = "/etc/udev/rules.d/99-orlix-userspace.rules";
/// The copy the orlix package ships (same text).
inline constexpr std::string_view PACKAGED_RULES_PATH = "/usr/lib/udev/rules.d/70-orlix.rules";

/// The whole rule file: a short header, then one hidraw rule per catalogued product id, sorted,
/// each line ending in a line feed.
std::string rule_body();

/// A path that `udev install` writes beside the rule, and whether something is there (the
/// entry itself: a link counts even when it dangles).
struct PathState {
    std::string path;
    bool present = false;
};

/// What `udev show` reports, kept apart from its printing.
struct UdevState {
    std::string_view destination = RULES_PATH;
    bool installed = false;  ///< something is at the destination (links followed)
    bool legacy = false;     ///< a file of an earlier version is still there
    bool packaged = false;   ///< the package's copy is there
    /// The package's units are there: `install` writes none of its own.
    bool units_packaged = false;
    /// The units and links `install` writes (when the package's are not there) or has written.
    std::vector<PathState> units;
};

UdevState udev_state();

}  // namespace orlix
