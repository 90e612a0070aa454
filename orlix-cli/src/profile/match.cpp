// Which entry of the profile is a mouse's: by its model's id, then by its serial number.

#include "match.hpp"

#include "orlix/hid/settings.hpp"

namespace orlix::profile {

bool names(const Entry& entry, const hid::DeviceSpec& spec) {
    for (const hid::DeviceSpec* m : entry.models) {
        if (m == &spec) return true;
    }
    return false;
}

namespace {

/// Whether telling the entries for this model apart needs the mouse's serial number.
bool needs_serial(const Profile& profile, const hid::DeviceSpec& spec) {
    for (const Entry& e : profile.entries) {
        if (e.serial != nullptr && names(e, spec)) return true;
    }
    return false;
}

}  // namespace

/// The entry of this mouse: the first one for its serial, else the first one for any serial.
const Entry* entry_for(const Profile& profile, const hid::DeviceSpec& spec,
                       const std::optional<std::string>& serial) {
    const Entry* any = nullptr;
    for (const Entry& e : profile.entries) {
        if (!names(e, spec)) continue;
        if (e.serial == nullptr) {
            if (any == nullptr) any = &e;
        } else if (serial && *e.serial == *serial) {
            return &e;
        }
    }
    return any;
}

std::optional<std::string> serial_if_needed(const Profile& profile,
                                            const hid::DeviceHandle& device) {
    if (!needs_serial(profile, device.spec())) return std::nullopt;
    auto serial = hid::get_serial(device);
    if (!serial) return std::nullopt;
    return std::move(*serial);
}

}  // namespace orlix::profile
