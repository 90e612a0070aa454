#pragma once
// The motorised scroll wheel of a virtual mouse: its three settings and the requests (class
// 0x02) that read and write them.

#include <cstdint>

#include "orlix/hid/report.hpp"

namespace orlix::sim {

/// Each setting is the byte the mouse answers with: mode 0 tactile, 1 free spin; the two
/// switches 0 off, 1 on.
struct ScrollWheel {
    std::uint8_t mode = 0;
    std::uint8_t acceleration = 0;
    std::uint8_t smart_reel = 1;
};

/// Answers a scroll wheel request in `answer` (already a copy of the request with status OK)
/// and applies a write to `wheel`. False for any other request, which is left alone.
bool answer_scroll(const orlix::hid::Report& request, orlix::hid::Report& answer,
                   ScrollWheel& wheel);

}  // namespace orlix::sim
