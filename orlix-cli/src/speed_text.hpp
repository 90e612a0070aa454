#pragma once
// How a reactive effect's speed that was set is told: the speed sent, not the one asked for.

#include <cstdint>
#include <string>

namespace orlix {

/// "2" when the mouse is given the speed asked for; with a note when its range moved it,
/// e.g. "4 (the most this mouse takes; asked 99)".
std::string speed_text(std::uint8_t asked);

}  // namespace orlix
