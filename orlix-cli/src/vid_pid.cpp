/*
 * Reads a VID:PID pair of hex numbers, splitting at the first colon and passing each half to the
 * same 16-bit reader. Either half failing refuses the whole text.
 */
#include "vid_pid.hpp"

#include <optional>

#include "text.hpp"

namespace orlix {

namespace {

std::optional<std::uint16_t> parse_hex_u16(std::string_view text) {
    text = trim_unicode(text);
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    // The sign is accepted after the prefix, not before it: "0x+1f" is 31, while "+0x1f" stops at
    // the 'x'. A bare "0x" leaves nothing and is refused.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        std::uint32_t d;
        if (c >= '0' && c <= '9') {
            d = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            d = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            d = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = value * 16 + d;
        // Checked at every digit, so `value` cannot wrap however long the text is; leading zeros
        // do no harm.
        if (value > 0xFFFF) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace

hid::Result<hid::VidPid> parse_vid_pid(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        return hid::DeviceError::invalid_argument("expected VID:PID");
    }
    const auto vid = parse_hex_u16(text.substr(0, colon));
    if (!vid) return hid::DeviceError::invalid_argument("expected hex VID:PID");
    // A second colon ends up in this half and is refused as no hex digit.
    const auto pid = parse_hex_u16(text.substr(colon + 1));
    if (!pid) return hid::DeviceError::invalid_argument("expected hex VID:PID");
    return hid::VidPid{*vid, *pid};
}

}  // namespace orlix
