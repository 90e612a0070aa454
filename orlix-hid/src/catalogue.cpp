#include "orlix/hid/catalogue.hpp"

#include <array>

namespace orlix::hid {

namespace {

constexpr std::array<std::uint16_t, 3> RATES{125, 500, 1000};

constexpr std::array<DeviceSpec, 1> CATALOGUE{{
    {"Razer Cobra", RAZER_VID, 0x00a3, 0, DpiSpec{100, 8500, 5, 0xff}, std::nullopt,
     PollingSpec{RATES, 0xff}, std::nullopt, std::nullopt, 0xff, 0xff},
}};

}  // namespace

std::span<const DeviceSpec> catalogue() { return CATALOGUE; }

const DeviceSpec* find_spec(std::uint16_t vid, std::uint16_t pid) {
    for (const DeviceSpec& spec : CATALOGUE) {
        if (spec.vid == vid && spec.pid == pid) return &spec;
    }
    return nullptr;
}

}  // namespace orlix::hid
