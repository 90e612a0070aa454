#pragma once

#include <string_view>

#include "command_error.hpp"
#include "orlix/hid/catalogue.hpp"
#include "orlix/hid/result.hpp"

namespace orlix {

/// The model's zone with this name, compared byte for byte with ASCII letters case-folded.
hid::Result<const hid::Zone*, CommandError> resolve_zone(const hid::DeviceSpec& spec,
                                                         std::string_view name);

}  // namespace orlix
