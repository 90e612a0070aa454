#pragma once
// How a value that was set is told when the mouse's range may move it: the value sent, not the
// one asked for, with a note when they differ.

#include <cstdint>
#include <string>

namespace orlix {

/// A low-battery threshold: "20%", or e.g. "25% (the most this mouse keeps; asked 50%)".
std::string threshold_text(std::uint8_t asked);

/// A reactive effect's speed: "2", or e.g. "4 (the most this mouse takes; asked 99)".
std::string speed_text(std::uint8_t asked);

}  // namespace orlix
