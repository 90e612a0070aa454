#include "units.hpp"

#include <fmt/format.h>

#include <string>

#include "text.hpp"

namespace orlix {

namespace {

// What every orlix unit keeps to: no new privileges, no network, a read-only system, nothing of
// the kernel's to change, only Unix sockets and the system calls of an ordinary service.
constexpr std::string_view SANDBOX =
    "NoNewPrivileges=yes\n"
    "ProtectSystem=strict\n"
    "PrivateTmp=yes\n"
    "PrivateNetwork=yes\n"
    "ProtectKernelTunables=yes\n"
    "ProtectKernelModules=yes\n"
    "ProtectKernelLogs=yes\n"
    "ProtectControlGroups=yes\n"
    "ProtectClock=yes\n"
    "ProtectHostname=yes\n"
    "KeyringMode=private\n"
    "RestrictAddressFamilies=AF_UNIX\n"
    "RestrictNamespaces=yes\n"
    "RestrictRealtime=yes\n"
    "RestrictSUIDSGID=yes\n"
    "LockPersonality=yes\n"
    "MemoryDenyWriteExecute=yes\n"
    "SystemCallArchitectures=native\n"
    "SystemCallFilter=@system-service\n"
    "SystemCallErrorNumber=EPERM\n"
    "UMask=077\n";

// The user units, besides. `apply` reads the profile, opens hidraw nodes and writes to its
// standard streams (and, when it watches, reaches the session bus over a Unix socket): it needs
// nothing else. In a user's service manager the file system options need a user namespace of
// their own (PrivateUsers=). PrivateDevices= would hide the hidraw nodes.
constexpr std::string_view USER_SANDBOX =
    "PrivateUsers=yes\n"
    "ProtectHome=read-only\n"
    "SystemCallFilter=~@privileged @resources\n";

// logind grants the user at the seat access to a node a moment after udev has announced it, and
// a unit may start in between (systemd issue 35367): its open fails with "permission denied".
// A failed run is therefore run again every second, ten runs at most in 30 s: about 10 s in
// all. Commands typed at a terminal are not units and still fail at once.
constexpr std::string_view START_LIMIT =
    "StartLimitIntervalSec=30s\n"
    "StartLimitBurst=10\n";
constexpr std::string_view RESTART =
    "Restart=on-failure\n"
    "RestartSec=1s\n";

// The resume unit, besides. It runs as root only systemd's tools, over the system bus; every
// start it asks for is made by the service manager, outside this sandbox, as the user.
constexpr std::string_view SYSTEM_SANDBOX =
    "ProtectHome=yes\n"
    "PrivateDevices=yes\n"
    "ProtectProc=invisible\n";

/// Characters that need no quotes in an ExecStart= path.
bool plain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '.' || c == '_' || c == '+' || c == '-' || c == '%';
}

std::string sleep_targets() {
    std::string out;
    for (std::string_view t : SLEEP_TARGETS) out += fmt::format("{}{}", out.empty() ? "" : " ", t);
    return out;
}

}  // namespace

std::string exec_path(std::string_view path) {
    const bool utf8 = is_utf8(path);
    bool quoted = false;
    std::string body;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        quoted = quoted || !plain(c);
        if (c == '%') {
            body += "%%";
        } else if (c == '\\' || c == '"') {
            body += '\\';
            body += c;
        } else if (byte < 0x20 || byte == 0x7f || (!utf8 && byte >= 0x80)) {
            body += fmt::format("\\x{:02x}", byte);
        } else {
            body += c;
        }
    }
    return quoted ? fmt::format("\"{}\"", body) : body;
}

std::string login_unit(std::string_view orlix) {
    return fmt::format(
        "# Applies the profile once at login, to the mice that were plugged in before it; the\n"
        "# resume unit starts it again after the system has slept.\n"
        "[Unit]\n"
        "Description=Apply the orlix profile to the connected mice\n"
        "Documentation=man:orlix(1)\n"
        "ConditionPathExists=%E/orlix/profile.toml\n"
        "{}"
        "\n"
        "[Service]\n"
        "Type=oneshot\n"
        "ExecStart={} apply\n"
        "{}"
        "{}"
        "{}"
        "\n"
        "[Install]\n"
        "WantedBy={}\n",
        START_LIMIT, exec_path(orlix), RESTART, SANDBOX, USER_SANDBOX, LOGIN_TARGET);
}

std::string plug_unit(std::string_view orlix) {
    return fmt::format(
        "# Started by the user's service manager when a mouse's hidraw node appears: the udev "
        "rule\n"
        "# that orlix installs asks for orlix-apply@<node>.service (ENV{{SYSTEMD_USER_WANTS}}).\n"
        "[Unit]\n"
        "Description=Apply the orlix profile to the mouse on /dev/%I\n"
        "Documentation=man:orlix(1)\n"
        "# A user without a profile pays nothing: the unit is skipped before anything runs.\n"
        "ConditionPathExists=%E/orlix/profile.toml\n"
        "{}"
        "\n"
        "[Service]\n"
        "# With watch = true in the mouse's entry, apply stays and follows the mouse behind its\n"
        "# receiver until the receiver is unplugged: the unit is started once the process runs,\n"
        "# not when it ends, so no start timeout ends the watch and no start job waits on it.\n"
        "Type=exec\n"
        "ExecStart={} apply --node %I --watch\n"
        "{}"
        "{}"
        "{}",
        START_LIMIT, exec_path(orlix), RESTART, SANDBOX, USER_SANDBOX);
}

std::string resume_unit() {
    const std::string targets = sleep_targets();
    return fmt::format(
        "# A mouse that the kernel keeps across a sleep (USB persist, the default) sends no "
        "device\n"
        "# event when the system resumes, yet it may have lost its settings. Wanted by the sleep\n"
        "# targets and ordered after them, this runs once the system has resumed (a sleep target\n"
        "# is reached only when its systemd-suspend.service and the like return), and has each\n"
        "# user's own service manager start the user's login unit: each profile is applied by its\n"
        "# user, never by root. Users without a profile skip the unit by its condition.\n"
        "[Unit]\n"
        "Description=Apply each user's orlix profile after the system resumes\n"
        "Documentation=man:orlix(1)\n"
        "After={0}\n"
        "\n"
        "[Service]\n"
        "Type=oneshot\n"
        "ExecStart=/bin/sh -c 'loginctl list-users --no-legend | {{ s=0; "
        "while read -r uid user rest; do "
        "systemctl --quiet is-active user@$$uid.service || continue; "
        "systemctl --user --machine=$$user@ --no-block start {1} || s=1; "
        "done; exit $$s; }}'\n"
        "{2}"
        "{3}"
        "\n"
        "[Install]\n"
        "WantedBy={0}\n",
        targets, LOGIN_UNIT, SANDBOX, SYSTEM_SANDBOX);
}

std::string unit_text(std::string_view unit, std::string_view orlix) {
    if (unit == LOGIN_UNIT) return login_unit(orlix);
    if (unit == PLUG_UNIT) return plug_unit(orlix);
    return resume_unit();
}

bool is_orlix_unit(std::string_view unit, std::string_view text) {
    const std::string own = unit_text(unit, "/");
    return text.starts_with(own.substr(0, own.find('\n') + 1));
}

std::vector<UnitPath> unit_paths() {
    std::vector<UnitPath> out;
    const auto unit_file = [](std::string_view dir, std::string_view unit) {
        return fmt::format("{}/{}", dir, unit);
    };
    const auto wanted_by = [&](std::string_view dir, std::string_view target, std::string_view unit,
                               bool system) {
        out.push_back({fmt::format("{}/{}.wants/{}", dir, target, unit), unit, true, system,
                       unit_file(dir, unit)});
    };
    for (std::string_view unit : {LOGIN_UNIT, PLUG_UNIT}) {
        out.push_back({unit_file(USER_UNIT_DIR, unit), unit, false, false, {}});
    }
    wanted_by(USER_UNIT_DIR, LOGIN_TARGET, LOGIN_UNIT, false);
    out.push_back({unit_file(SYSTEM_UNIT_DIR, RESUME_UNIT), RESUME_UNIT, false, true, {}});
    for (std::string_view target : SLEEP_TARGETS) {
        wanted_by(SYSTEM_UNIT_DIR, target, RESUME_UNIT, true);
    }
    return out;
}

}  // namespace orlix
