#pragma once
// How a low-battery threshold that was set is told: the percent sent, not the one asked for.

#include <cstdint>
#include <string>

namespace orlix {

/// "20%" when the mouse is given the percent asked for; with a note when its range moved it,
/// e.g. "25% (the most this mouse keeps; asked 50%)".
std::string threshold_text(std::uint8_t asked);

}  // namespace orlix
