// poll and idle.
#include <fmt/format.h>

#include "commands.hpp"
#include "documents.hpp"
#include "orlix/hid/settings.hpp"

namespace orlix {

// Each handler here either sets or reads one device value, depending on whether the arguments
// carry one. Both open the device first and return at the first failure, turning a hid error into
// a CommandError. JSON output takes precedence over the text line on both paths.
CommandResult run_poll(const CommandContext& context, const PollArgs& args) {
    auto opened = open_step(context);
    if (!opened) return std::move(opened).error();
    const hid::DeviceHandle& device = *opened;
    if (args.hz) {
        if (auto set = hid::set_polling_rate(device, *args.hz); !set) {
            return CommandError::from(set.error());
        }
        // Recorded only after the device call has succeeded, and before the output branches, so
        // JSON and text runs both leave it behind.
        context.outcome.set = Setting{setting::Poll{*args.hz}};
        if (context.output.json) return context.output.emit(documents::poll(*args.hz));
        return context.output.confirm(fmt::format("Polling rate set to {} Hz\n", *args.hz));
    }
    auto rate = hid::get_polling_rate(device);
    if (!rate) return CommandError::from(rate.error());
    if (context.output.json) return context.output.emit(documents::poll(*rate));
    fmt::print("{} Hz\n", *rate);
    return {};
}

CommandResult run_idle(const CommandContext& context, const IdleArgs& args) {
    auto opened = open_step(context);
    if (!opened) return std::move(opened).error();
    const hid::DeviceHandle& device = *opened;
    // Tests whether a value was given, not whether it is nonzero: a 0 would still be passed to
    // set_idle_timeout.
    if (args.seconds) {
        if (auto set = hid::set_idle_timeout(device, *args.seconds); !set) {
            return CommandError::from(set.error());
        }
        context.outcome.set = Setting{setting::Idle{*args.seconds}};
        // Reports the requested number; the device is not read back.
        if (context.output.json) return context.output.emit(documents::idle(*args.seconds));
        return context.output.confirm(fmt::format("Idle timeout set to {} s\n", *args.seconds));
    }
    auto seconds = hid::get_idle_timeout(device);
    if (!seconds) return CommandError::from(seconds.error());
    if (context.output.json) return context.output.emit(documents::idle(*seconds));
    fmt::print("{} s\n", *seconds);
    return {};
}

}  // namespace orlix
