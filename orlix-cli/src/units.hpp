#pragma once
// The systemd units that put each user's profile on the mice: their names, where `udev install`
// and the package put them, and their text (made here, so that the package's copies and the ones
// `udev install` writes cannot differ but for the program's path).

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orlix {

/// Applies the profile at login, to the mice plugged in before it (user unit).
inline constexpr std::string_view LOGIN_UNIT = "orlix-apply.service";
/// Applies the profile to one mouse as its node appears; the udev rule asks every user's
/// service manager for orlix-apply@<node>.service (user unit).
inline constexpr std::string_view PLUG_UNIT = "orlix-apply@.service";
/// After the system resumes, starts the login unit of every user with a running service
/// manager (system unit).
inline constexpr std::string_view RESUME_UNIT = "orlix-resume.service";

/// Where `udev install` writes the user units and the system unit.
inline constexpr std::string_view USER_UNIT_DIR = "/etc/systemd/user";
inline constexpr std::string_view SYSTEM_UNIT_DIR = "/etc/systemd/system";
/// The package's copy of the plug-in unit: where it exists, `udev install` writes no unit.
inline constexpr std::string_view PACKAGED_PLUG_UNIT = "/usr/lib/systemd/user/orlix-apply@.service";

/// The targets whose .wants/ enable a unit: the login unit is wanted by the user's default
/// target, the resume unit by every sleep target it is ordered after.
inline constexpr std::string_view LOGIN_TARGET = "default.target";
inline constexpr std::array<std::string_view, 4> SLEEP_TARGETS = {
    "suspend.target", "hibernate.target", "hybrid-sleep.target", "suspend-then-hibernate.target"};

/// `path` as the first word of an ExecStart= line: in double quotes when it holds anything but
/// letters, digits and / . _ + -, with % doubled (a specifier otherwise), backslash and double
/// quote escaped, and control bytes (and every byte above 0x7f when the path is not UTF-8) as
/// \xHH. A `$` stays as it is: systemd expands no variables in the program's path.
std::string exec_path(std::string_view path);

/// The unit files, each line ending in a line feed. `orlix` is the absolute path of the program
/// the user units run; the resume unit runs only systemd's own tools.
std::string login_unit(std::string_view orlix);
std::string plug_unit(std::string_view orlix);
std::string resume_unit();

/// One path that `udev install` writes beside the rule: a unit file, or a link that enables one
/// (its target the unit's absolute path, as `systemctl enable` makes it).
struct UnitPath {
    std::string path;
    std::string_view unit;  ///< the unit's name; for a link, the unit it enables
    bool link = false;
    bool system = false;  ///< read by the system's service manager (else by users' managers)
    std::string target;   ///< for a link
};

/// Every path of the units and links, in the order they are written: the two user units and the
/// login unit's link, then the resume unit and its links.
std::vector<UnitPath> unit_paths();

/// The text of the unit named `unit` (one of the three) running `orlix`.
std::string unit_text(std::string_view unit, std::string_view orlix);

/// Whether `text`, found at the path of `unit`, is a unit orlix wrote (whatever program path it
/// names): it starts with the unit's own first line.
bool is_orlix_unit(std::string_view unit, std::string_view text);

}  // namespace orlix
