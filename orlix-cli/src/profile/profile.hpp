#pragma once
// The profile: a TOML file the user owns, with one entry per mouse of the settings that `apply`
// puts back. Only the commands that read or write it (save, apply, --save) pay for the TOML
// library: it lives in the files of this folder alone, behind this header.

#include <optional>
#include <string>
#include <string_view>

#include "cli.hpp"
#include "context.hpp"
#include "orlix/hid/transport.hpp"
#include "setting.hpp"

namespace orlix::profile {

/// Where the profile is, and whether the user named it (a named file must exist for `apply`).
struct Location {
    std::string path;
    bool named = false;
};

/// --profile, else $XDG_CONFIG_HOME/orlix/profile.toml, else $HOME/.config/orlix/profile.toml.
hid::Result<Location, CommandError> locate(const std::optional<std::string>& option);

CommandResult run_apply(const CommandContext& context, const ApplyArgs& args);
/// Whether the entry of the mouse on `node` ("/dev/hidrawN") has `watch = true`.
hid::Result<bool, CommandError> watch_wanted(const CommandContext& context, const std::string& node);
CommandResult run_save(const CommandContext& context, const SaveArgs& args);

/// With --save: records `set`, which a command has just set on `device`, in that mouse's entry.
CommandResult record(const CommandContext& context, const hid::DeviceHandle& device,
                     const Setting& set);

}  // namespace orlix::profile
