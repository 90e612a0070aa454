/*
 * Words a threshold percent from what hid::threshold_sent() returns, with a note giving the asked
 * value when the two differ.
 */
#include "threshold_text.hpp"

#include <fmt/format.h>

#include "orlix/hid/protocol.hpp"

namespace orlix {

std::string threshold_text(std::uint8_t asked) {
    const std::uint8_t sent = hid::threshold_sent(asked);
    if (sent == asked) return fmt::format("{}%", sent);
    return fmt::format("{}% (the {} this mouse keeps; asked {}%)", sent,
                       sent < asked ? "most" : "least", asked);
}

}  // namespace orlix
