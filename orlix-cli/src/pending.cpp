// Subcommands whose handlers are still being written answer with an error, never a made-up result.
#include "commands.hpp"

namespace orlix {

namespace {
// Runs the same opening step a working handler would, then fails with one fixed message. The run_
// functions below all forward here and leave their parsed arguments unread, so nothing here sets a
// value or fills in an outcome. An error from open_step comes first: it is moved out and returned,
// and the fixed message is reached only once the device has opened.
CommandResult pending(const CommandContext& context) {
    auto device = open_step(context);
    if (!device) return std::move(device).error();
    return CommandError::plain("this subcommand is not available yet");
}
}  // namespace

CommandResult run_info(const CommandContext& c) { return pending(c); }
CommandResult run_dpi(const CommandContext& c, const DpiArgs&) { return pending(c); }
CommandResult run_stages(const CommandContext& c, const StagesArgs&) { return pending(c); }
CommandResult run_poll(const CommandContext& c, const PollArgs&) { return pending(c); }
CommandResult run_idle(const CommandContext& c, const IdleArgs&) { return pending(c); }
CommandResult run_battery(const CommandContext& c, const BatteryArgs&) { return pending(c); }
CommandResult run_threshold(const CommandContext& c, const ThresholdArgs&) { return pending(c); }
CommandResult run_brightness(const CommandContext& c, const BrightnessArgs&) { return pending(c); }
CommandResult run_effect(const CommandContext& c, const EffectArgs&) { return pending(c); }

}  // namespace orlix
