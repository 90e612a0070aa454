#pragma once
// What a device subcommand receives, and the open step every one of them performs first.

#include <functional>
#include <optional>
#include <string>

#include "command_error.hpp"
#include "orlix/hid/result.hpp"
#include "orlix/hid/transport.hpp"
#include "setting.hpp"

namespace orlix {

using CommandResult = hid::Result<void, CommandError>;

/// What a command prints when --json was given: one document, kept until the command has
/// succeeded, so that a failure leaves standard output empty. A setting command's confirmation
/// waits the same way, until what follows the command (recording it with --save) has succeeded.
struct Output {
    bool json = false;
    std::string document;
    std::string confirmation;

    /// Keeps `text` as the run's document; the success for the handler to return.
    CommandResult emit(std::string text) {
        document = std::move(text);
        return {};
    }
    /// Keeps `text` as the run's confirmation; the success for the handler to return.
    CommandResult confirm(std::string text) {
        confirmation = std::move(text);
        return {};
    }
};

/// What a command leaves to the dispatcher.
struct Outcome {
    /// The mouse the command opened, kept open (and locked) until the run ends, so that what
    /// follows the command talks to the same mouse.
    std::optional<hid::DeviceHandle> device;
    /// What a setting command set, once the mouse took it.
    std::optional<Setting> set;
};

struct CommandContext {
    const hid::HidContext& hid;
    std::optional<hid::VidPid> target;  ///< from --device; absent: the first supported mouse
    Output& output;
    Outcome& outcome;
    std::optional<std::string> profile = {};  ///< --profile
};

/// Opens the target mouse, or gives the one this run has open already; it stays open in
/// `context.outcome` until the run ends. A permission failure becomes the hint about
/// `orlix udev install`.
hid::Result<std::reference_wrapper<const hid::DeviceHandle>, CommandError> open_step(
    const CommandContext& context);

}  // namespace orlix
