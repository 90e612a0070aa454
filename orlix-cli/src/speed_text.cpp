/*
 * Words a reactive speed as sent, noting the asked one when they differ.
 */
#include "speed_text.hpp"

#include <fmt/format.h>

#include "orlix/hid/protocol.hpp"

namespace orlix {

std::string speed_text(std::uint8_t asked) {
    const std::uint8_t sent = hid::reactive_speed(asked);
    if (sent == asked) return fmt::format("{}", sent);
    // Sent below asked means the upper end was hit, hence "most".
    return fmt::format("{} (the {} this mouse takes; asked {})", sent,
                       sent < asked ? "most" : "least", asked);
}

}  // namespace orlix
