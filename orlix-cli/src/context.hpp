#pragma once
// What a device subcommand receives, and the open step every one of them performs first.

#include <optional>

#include "command_error.hpp"
#include "orlix/hid/result.hpp"
#include "orlix/hid/transport.hpp"

namespace orlix {

using CommandResult = hid::Result<void, CommandError>;

struct CommandContext {
    const hid::HidContext& hid;
    std::optional<hid::VidPid> target;  ///< from --device; absent: the first supported mouse
};

/// Opens the target mouse. A permission failure becomes the hint about `orlix udev install`.
hid::Result<hid::DeviceHandle, CommandError> open_step(const CommandContext& context);

}  // namespace orlix
