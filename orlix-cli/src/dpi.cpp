// dpi and stages.
#include <fmt/format.h>

#include <vector>

#include "commands.hpp"
#include "documents.hpp"
#include "orlix/hid/settings.hpp"
#include "values.hpp"

namespace orlix {

// The presence of a value decides between write and read. A read in text form prints at once,
// while a write leaves its confirmation in `context.output`, which run_command() prints only if
// the whole command succeeds.
CommandResult run_dpi(const CommandContext& context, const DpiArgs& args) {
    auto opened = open_step(context);
    if (!opened) return std::move(opened).error();
    const hid::DeviceHandle& device = *opened;
    if (args.dpi) {
        if (auto set = hid::set_dpi(device, *args.dpi); !set) {
            return CommandError::from(set.error());
        }
        // Set only once the device has accepted the value: dispatch() takes it from here for
        // --save, and records nothing when it is empty.
        context.outcome.set = Setting{setting::Dpi{*args.dpi}};
        if (context.output.json) return context.output.emit(documents::dpi({*args.dpi, *args.dpi}));
        return context.output.confirm(fmt::format("DPI set to {}\n", *args.dpi));
    }
    auto dpi = hid::get_dpi(device);
    if (!dpi) return CommandError::from(dpi.error());
    if (context.output.json) return context.output.emit(documents::dpi(*dpi));
    fmt::print("{}x{}\n", dpi->x, dpi->y);
    return {};
}

CommandResult run_stages(const CommandContext& context, const StagesArgs& args) {
    auto opened = open_step(context);
    if (!opened) return std::move(opened).error();
    const hid::DeviceHandle& device = *opened;
    if (args.active) {
        if (args.stages.empty()) {
            return CommandError::plain("at least one stage value (e.g. 800x800) is required");
        }
        // Every stage is parsed before the device is written, so a bad third value does not leave
        // the first two applied.
        std::vector<hid::DpiStage> stages;
        for (const auto& text : args.stages) {
            auto stage = parse_stage(text);
            if (!stage) return std::move(stage).error();
            stages.push_back(*stage);
        }
        if (auto set = hid::set_dpi_stages(device, *args.active, stages); !set) {
            return CommandError::from(set.error());
        }
        context.outcome.set = Setting{setting::Stages{*args.active, stages}};
        if (context.output.json) {
            return context.output.emit(documents::stages(*args.active, stages));
        }
        return context.output.confirm(
            fmt::format("DPI stages updated, active = stage {}\n", *args.active));
    }
    // Without this check, stages typed without --active would fall through to the read below and
    // be ignored without a word.
    if (!args.stages.empty()) return CommandError::plain("--active is required when writing stages");

    auto read = hid::get_dpi_stages(device);
    if (!read) return CommandError::from(read.error());
    if (context.output.json) {
        return context.output.emit(documents::stages(read->active, read->stages()));
    }
    fmt::print("Active: stage {}\n", read->active);
    const auto stages = read->stages();
    for (std::size_t i = 0; i < stages.size(); ++i) {
        // Stages are numbered from 1, the loop from 0: at i = 1 the line is marked if the device
        // reports 2. A number outside the list marks none.
        const bool active = static_cast<std::uint8_t>(i + 1) == read->active;
        fmt::print(" {} {}: {}x{}\n", active ? '*' : ' ', i + 1, stages[i].x, stages[i].y);
    }
    return {};
}

}  // namespace orlix
