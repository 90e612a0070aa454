// battery and threshold.
#include <fmt/format.h>

#include "commands.hpp"
#include "documents.hpp"
#include "orlix/hid/settings.hpp"
#include "profile/profile.hpp"
#include "threshold_text.hpp"

namespace orlix {

CommandResult run_battery(const CommandContext& context, const BatteryArgs&) {
    auto device = open_step(context);
    if (!device) return std::move(device).error();
    auto battery = hid::get_battery(*device);
    if (!battery) return CommandError::from(battery.error());
    if (context.output.json) return context.output.emit(documents::battery(*battery));
    fmt::print("Level:     {}%\nCharging:  {}\nThreshold: {}%\n", battery->level,
               battery->charging ? "yes" : "no", battery->threshold);
    return {};
}

CommandResult run_threshold(const CommandContext& context, const ThresholdArgs& args) {
    auto device = open_step(context);
    if (!device) return std::move(device).error();
    if (args.percent) {
        // The mouse holds only part of the range: what is told is the percent sent.
        auto sent = hid::set_low_battery_threshold(*device, *args.percent);
        if (!sent) return CommandError::from(sent.error());
        if (auto saved = profile::record(context, *device, args); !saved) return saved;
        if (context.output.json) return context.output.emit(documents::threshold(*sent));
        fmt::print("Low-battery threshold set to {}\n", threshold_text(*args.percent));
        return {};
    }
    auto battery = hid::get_battery(*device);
    if (!battery) return CommandError::from(battery.error());
    if (context.output.json) return context.output.emit(documents::threshold(battery->threshold));
    fmt::print("{}%\n", battery->threshold);
    return {};
}

}  // namespace orlix
