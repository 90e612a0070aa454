#include "scroll.hpp"

namespace orlix::sim {

namespace {

constexpr std::uint8_t CLASS_MISC = 0x02;
constexpr std::uint8_t READ = 0x80;  // a read's command id is its write's with this bit set

/// The setting a write or read command id names, or nullptr.
std::uint8_t* setting_of(std::uint8_t command_id, ScrollWheel& wheel) {
    switch (command_id & ~READ) {
        case 0x14:
            return &wheel.mode;
        case 0x16:
            return &wheel.acceleration;
        case 0x17:
            return &wheel.smart_reel;
        default:
            return nullptr;
    }
}

}  // namespace

bool answer_scroll(const orlix::hid::Report& request, orlix::hid::Report& answer,
                   ScrollWheel& wheel) {
    if (request.command_class != CLASS_MISC) return false;
    std::uint8_t* setting = setting_of(request.command_id, wheel);
    if (setting == nullptr) return false;
    // Byte 0 selects the stored setting and comes back as it was; the value is byte 1.
    if ((request.command_id & READ) != 0) {
        answer.arguments.fill(0);
        answer.arguments[0] = request.arguments[0];
        answer.arguments[1] = *setting;
    } else {
        *setting = request.arguments[1];
    }
    return true;
}

}  // namespace orlix::sim
