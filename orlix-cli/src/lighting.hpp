#pragma once

#include <string_view>

#include "command_error.hpp"
#include "orlix/hid/catalogue.hpp"
#include "orlix/hid/result.hpp"

namespace orlix {

/// The model's zone with this name, compared byte for byte with ASCII letters case-folded.
/// A default name (`typed` false) that the model lacks falls back to the model's first zone;
/// a typed name is never replaced.
hid::Result<const hid::Zone*, CommandError> resolve_zone(const hid::DeviceSpec& spec,
                                                         std::string_view name, bool typed = true);

}  // namespace orlix
