#pragma once
// What a device subcommand receives, and the open step every one of them performs first.

#include <optional>
#include <string>

#include "command_error.hpp"
#include "orlix/hid/result.hpp"
#include "orlix/hid/transport.hpp"

namespace orlix {

using CommandResult = hid::Result<void, CommandError>;

/// What a command prints when --json was given: one document, kept until the command has
/// succeeded, so that a failure leaves standard output empty.
struct Output {
    bool json = false;
    std::string document;

    /// Keeps `text` as the run's document; the success for the handler to return.
    CommandResult emit(std::string text) {
        document = std::move(text);
        return {};
    }
};

struct CommandContext {
    const hid::HidContext& hid;
    std::optional<hid::VidPid> target;  ///< from --device; absent: the first supported mouse
    Output& output;
    std::optional<std::string> profile = {};  ///< --profile
    bool save = false;                        ///< --save
};

/// Opens the target mouse. A permission failure becomes the hint about `orlix udev install`.
hid::Result<hid::DeviceHandle, CommandError> open_step(const CommandContext& context);

}  // namespace orlix
