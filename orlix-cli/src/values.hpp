#pragma once
// Readers of the values users type for stages and colours.

#include <string_view>

#include "command_error.hpp"
#include "orlix/hid/lighting.hpp"
#include "orlix/hid/result.hpp"
#include "orlix/hid/settings.hpp"

namespace orlix {

/// "800x1600", "800,1600" or "800" (both axes); blanks around the whole text are allowed.
hid::Result<hid::DpiStage, CommandError> parse_stage(std::string_view text);

/// "#ff8000", "ff8000" or "255,128,0"; blanks around the whole text and leading '#'s allowed.
hid::Result<hid::Rgb, CommandError> parse_color(std::string_view text);

}  // namespace orlix
