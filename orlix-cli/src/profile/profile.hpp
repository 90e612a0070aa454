#pragma once
// The profile: a TOML file the user owns, with one entry per mouse of the settings that `apply`
// puts back. Only the commands that read or write it (save, apply, --save) pay for the TOML
// library: it lives in the files of this folder alone, behind this header.

#include <memory>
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

/// --save: the profile read, checked and locked, and the entry of the run's mouse found, before
/// the command sends anything; then what the command set, recorded in that entry.
class Recorder {
  public:
    /// Opens the run's mouse (the command then uses that one). A profile that cannot be updated
    /// ends the run here, with nothing sent.
    static hid::Result<Recorder, CommandError> prepare(const CommandContext& context);

    Recorder(Recorder&& other) noexcept;
    Recorder& operator=(Recorder&&) = delete;
    Recorder(const Recorder&) = delete;
    ~Recorder();

    /// Records `set`, which the command has just set on the mouse.
    CommandResult record(const Setting& set) const;

  private:
    struct State;
    explicit Recorder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace orlix::profile
