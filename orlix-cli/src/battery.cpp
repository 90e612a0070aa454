// battery and threshold.
#include <fmt/format.h>

#include "commands.hpp"
#include "documents.hpp"
#include "orlix/hid/settings.hpp"
#include "sent_text.hpp"

namespace orlix {

// Level, charging state and threshold all come from a single device reading. With --json the
// document is left in the output and nothing is printed here.
CommandResult run_battery(const CommandContext& context, const BatteryArgs&) {
    auto opened = open_step(context);
    if (!opened) return std::move(opened).error();
    const hid::DeviceHandle& device = *opened;
    auto battery = hid::get_battery(device);
    if (!battery) return CommandError::from(battery.error());
    if (context.output.json) return context.output.emit(documents::battery(*battery));
    fmt::print("Level:     {}%\nCharging:  {}\nThreshold: {}%\n", battery->level,
               battery->charging ? "yes" : "no", battery->threshold);
    return {};
}

// With a percent, writes it and leaves a confirmation in the output; without one, reads the
// threshold and prints it at once.
CommandResult run_threshold(const CommandContext& context, const ThresholdArgs& args) {
    auto opened = open_step(context);
    if (!opened) return std::move(opened).error();
    const hid::DeviceHandle& device = *opened;
    if (args.percent) {
        // The mouse holds only part of the range: what is told is the percent sent.
        auto sent = hid::set_low_battery_threshold(device, *args.percent);
        if (!sent) return CommandError::from(sent.error());
        // Filled in only after the device call succeeded, so a failed write leaves no setting to
        // record, and before the JSON branch, so both forms of output leave it.
        context.outcome.set = Setting{setting::Threshold{*sent}};
        if (context.output.json) return context.output.emit(documents::threshold(*sent));
        return context.output.confirm(
            fmt::format("Low-battery threshold set to {}\n", threshold_text(*args.percent)));
    }
    // The threshold is taken from the full battery reading, so a failure of that reading fails
    // this command too.
    auto battery = hid::get_battery(device);
    if (!battery) return CommandError::from(battery.error());
    if (context.output.json) return context.output.emit(documents::threshold(battery->threshold));
    fmt::print("{}%\n", battery->threshold);
    return {};
}

}  // namespace orlix
