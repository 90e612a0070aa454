#pragma once
// The value of each key of an entry, checked and turned into the requests that set it.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "file.hpp"
#include "orlix/hid/protocol.hpp"

namespace orlix::profile {

/// One setting of one mouse, ready to send: what `apply` prints, and the requests.
struct Step {
    std::string key;    ///< "poll", "brightness.logo"
    std::string value;  ///< "1000 Hz"
    hid::RequestList requests;
};
using Steps = std::vector<Step>;

/// The scroll table's keys, in the order of ScrollSetting and of the requests.
constexpr std::array<std::string_view, 3> SCROLL_KEYS{"mode", "acceleration", "smart_reel"};

/// The steps of one key's value on one model; the value or the model's refusal is the error.
Done plan_poll(const toml::node& node, const hid::DeviceSpec& spec, Steps& out);
Done plan_dpi(const toml::node& node, const hid::DeviceSpec& spec, Steps& out);
Done plan_stages(const toml::node& node, const hid::DeviceSpec& spec, Steps& out);
Done plan_idle(const toml::node& node, const hid::DeviceSpec& spec, Steps& out);
Done plan_threshold(const toml::node& node, const hid::DeviceSpec& spec, Steps& out);
Done plan_scroll(const toml::node& node, const hid::DeviceSpec& spec, Steps& out);
Done plan_brightness(const toml::node& node, const hid::DeviceSpec& spec, Steps& out);
Done plan_effect(const toml::node& node, const hid::DeviceSpec& spec, Steps& out);

}  // namespace orlix::profile
