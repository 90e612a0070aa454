#pragma once
// The subcommand handlers. Each prints its results on standard output, or leaves them as a JSON
// document in the Output when --json was given, and returns success or one CommandError for the
// entry point. A setting command given a value leaves its confirmation in the Output too, and
// what it set in the Outcome: the entry point records it when --save asks for it.

#include <span>

#include "cli.hpp"
#include "context.hpp"

namespace orlix {

CommandResult run_list(const hid::HidContext& hid, Output& output);
CommandResult run_info(const CommandContext& context);
CommandResult run_dpi(const CommandContext& context, const DpiArgs& args);
CommandResult run_stages(const CommandContext& context, const StagesArgs& args);
CommandResult run_poll(const CommandContext& context, const PollArgs& args);
CommandResult run_idle(const CommandContext& context, const IdleArgs& args);
CommandResult run_battery(const CommandContext& context, const BatteryArgs& args);
CommandResult run_threshold(const CommandContext& context, const ThresholdArgs& args);
CommandResult run_brightness(const CommandContext& context, const BrightnessArgs& args);
CommandResult run_effect(const CommandContext& context, const EffectArgs& args);
CommandResult run_scroll(const CommandContext& context, const ScrollArgs& args);
/// `argv` is the program's own argument vector, replayed through sudo when root is needed.
CommandResult run_udev(const UdevArgs& args, std::span<const char* const> argv, Output& output);

}  // namespace orlix
