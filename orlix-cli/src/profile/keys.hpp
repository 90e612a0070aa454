#pragma once
// The keys of an entry: one row per setting, with its plan, its read and whether a model has it.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "file.hpp"
#include "orlix/hid/protocol.hpp"
#include "orlix/hid/transport.hpp"
#include "plan.hpp"

namespace orlix::profile {

/// One key of an entry. `apply` sends the settings in the order of this table.
struct Row {
    std::string_view key;
    /// The steps of the key's value on one model; the value or the model's refusal is the error.
    Done (*plan)(const toml::node& value, const hid::DeviceSpec& spec, Steps& out);
    /// Reads the setting from the mouse into `out` for `save`; nullptr: it cannot be read back.
    hid::Status (*read)(const hid::DeviceHandle& device, std::string_view key, toml::table& out);
    /// Whether the model has the setting at all.
    bool (*held)(const hid::DeviceSpec& spec);
};

/// The keys in apply's order.
extern const std::array<Row, 8> ROWS;

/// The stages table as `save` writes it: { active = N, list = [[X, Y], ...] }.
toml::table stages_table(std::uint8_t active, std::span<const hid::DpiStage> stages);

}  // namespace orlix::profile
