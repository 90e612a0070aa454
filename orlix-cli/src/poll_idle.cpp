// poll and idle.
#include <fmt/format.h>

#include "commands.hpp"
#include "documents.hpp"
#include "orlix/hid/settings.hpp"
#include "profile/profile.hpp"

namespace orlix {

CommandResult run_poll(const CommandContext& context, const PollArgs& args) {
    auto device = open_step(context);
    if (!device) return std::move(device).error();
    if (args.hz) {
        if (auto set = hid::set_polling_rate(*device, *args.hz); !set) {
            return CommandError::from(set.error());
        }
        if (auto saved = profile::record(context, *device, args); !saved) return saved;
        if (context.output.json) return context.output.emit(documents::poll(*args.hz));
        fmt::print("Polling rate set to {} Hz\n", *args.hz);
        return {};
    }
    auto rate = hid::get_polling_rate(*device);
    if (!rate) return CommandError::from(rate.error());
    if (context.output.json) return context.output.emit(documents::poll(*rate));
    fmt::print("{} Hz\n", *rate);
    return {};
}

CommandResult run_idle(const CommandContext& context, const IdleArgs& args) {
    auto device = open_step(context);
    if (!device) return std::move(device).error();
    if (args.seconds) {
        if (auto set = hid::set_idle_timeout(*device, *args.seconds); !set) {
            return CommandError::from(set.error());
        }
        if (auto saved = profile::record(context, *device, args); !saved) return saved;
        if (context.output.json) return context.output.emit(documents::idle(*args.seconds));
        fmt::print("Idle timeout set to {} s\n", *args.seconds);
        return {};
    }
    auto seconds = hid::get_idle_timeout(*device);
    if (!seconds) return CommandError::from(seconds.error());
    if (context.output.json) return context.output.emit(documents::idle(*seconds));
    fmt::print("{} s\n", *seconds);
    return {};
}

}  // namespace orlix
