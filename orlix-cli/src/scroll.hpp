#pragma once
// The words that show the scroll wheel's settings: the same ones its commands accept.

#include <string_view>

#include "orlix/hid/scroll.hpp"

namespace orlix {

/// "tactile" or "free".
std::string_view scroll_mode_word(hid::ScrollMode mode);
/// "on" or "off".
std::string_view switch_word(bool on);

}  // namespace orlix
