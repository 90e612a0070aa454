#include "sent_text.hpp"

#include <fmt/format.h>

#include <string_view>

#include "orlix/hid/protocol.hpp"

namespace orlix {

namespace {

/// `sent` and its unit; when the mouse's range moved it away from `asked`, which end it hit.
std::string sent_text(unsigned sent, unsigned asked, std::string_view unit,
                      std::string_view keeps) {
    if (sent == asked) return fmt::format("{}{}", sent, unit);
    return fmt::format("{0}{1} (the {2} this mouse {3}; asked {4}{1})", sent, unit,
                       sent < asked ? "most" : "least", keeps, asked);
}

}  // namespace

std::string threshold_text(std::uint8_t asked) {
    return sent_text(hid::threshold_sent(asked), asked, "%", "keeps");
}

std::string speed_text(std::uint8_t asked) {
    return sent_text(hid::reactive_speed(asked), asked, "", "takes");
}

}  // namespace orlix
