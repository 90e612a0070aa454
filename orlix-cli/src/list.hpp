#pragma once

#include <string>

#include "orlix/hid/transport.hpp"

namespace orlix {

/// "Razer Viper Mini (1532:008a) iface=0 serial=?" ("?" when hidapi gave no serial).
std::string list_line(const hid::SupportedDevice& device);

}  // namespace orlix
