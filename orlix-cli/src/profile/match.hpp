#pragma once
// Which entry of the profile is a mouse's.

#include <optional>
#include <string>

#include "file.hpp"
#include "orlix/hid/transport.hpp"

namespace orlix::profile {

/// Whether the entry names this model among its ids.
bool names(const Entry& entry, const hid::DeviceSpec& spec);

/// The entry of this mouse: the first one for its serial, else the first one for any serial.
const Entry* entry_for(const Profile& profile, const hid::DeviceSpec& spec,
                       const std::optional<std::string>& serial);

/// The mouse's serial number when an entry for its model names one; nothing otherwise.
std::optional<std::string> serial_if_needed(const Profile& profile,
                                            const hid::DeviceHandle& device);

}  // namespace orlix::profile
