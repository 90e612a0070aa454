#include "udev_rule.hpp"

#include <sys/stat.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "orlix/hid/catalogue.hpp"
#include "units.hpp"

namespace orlix {

namespace {

constexpr std::string_view HEADER =
    "# orlix: lets the user at the active seat open the hidraw nodes of the Razer mice orlix\n"
    "# supports (uaccess tag), and has each user's orlix-apply@<node>.service put the user's\n"
    "# profile on a mouse when it appears. Remove it with `orlix udev uninstall`; the copy in\n"
    "# /usr/lib/udev/rules.d belongs to the orlix package and goes with it.\n";

// Every user's service manager starts this for the node (%k: hidraw3); the unit runs
// `orlix apply --node` for it, and does nothing for a user without a profile.
constexpr std::string_view APPLY_UNIT = "orlix-apply@%k.service";

bool exists(std::string_view path, bool follow_links) {
    const std::string p(path);
    struct stat st {};
    return (follow_links ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st)) == 0;
}

}  // namespace

std::string rule_body() {
    std::vector<std::uint16_t> pids;
    for (const hid::DeviceSpec& spec : hid::catalogue()) {
        if (spec.vid == hid::RAZER_VID) pids.push_back(spec.pid);
    }
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());

    std::string body(HEADER);
    // sysfs shows the ids as four lower-case hex digits.
    for (const std::uint16_t pid : pids) {
        fmt::format_to(std::back_inserter(body),
                       "SUBSYSTEM==\"hidraw\", ATTRS{{idVendor}}==\"{:04x}\", "
                       "ATTRS{{idProduct}}==\"{:04x}\", TAG+=\"uaccess\", TAG+=\"systemd\", "
                       "ENV{{SYSTEMD_USER_WANTS}}+=\"{}\"\n",
                       hid::RAZER_VID, pid, APPLY_UNIT);
    }
    return body;
}

UdevState udev_state() {
    UdevState state;
    state.installed = exists(RULES_PATH, true);
    // Even a dangling link left by an earlier version is something `install` clears away.
    state.legacy = exists(LEGACY_RULES_PATH, false);
    state.packaged = exists(PACKAGED_RULES_PATH, true);
    state.units_packaged = exists(PACKAGED_PLUG_UNIT, true);
    for (UnitPath& u : unit_paths()) {
        const bool present = exists(u.path, false);
        state.units.push_back({std::move(u.path), present});
    }
    return state;
}

}  // namespace orlix
