// dpi and stages.
#include <fmt/format.h>

#include <vector>

#include "commands.hpp"
#include "documents.hpp"
#include "orlix/hid/settings.hpp"
#include "profile/profile.hpp"
#include "values.hpp"

namespace orlix {

CommandResult run_dpi(const CommandContext& context, const DpiArgs& args) {
    auto device = open_step(context);
    if (!device) return std::move(device).error();
    if (args.dpi) {
        if (auto set = hid::set_dpi(*device, *args.dpi); !set) return CommandError::from(set.error());
        if (auto saved = profile::record(context, *device, args); !saved) return saved;
        if (context.output.json) return context.output.emit(documents::dpi({*args.dpi, *args.dpi}));
        fmt::print("DPI set to {}\n", *args.dpi);
        return {};
    }
    auto dpi = hid::get_dpi(*device);
    if (!dpi) return CommandError::from(dpi.error());
    if (context.output.json) return context.output.emit(documents::dpi(*dpi));
    fmt::print("{}x{}\n", dpi->x, dpi->y);
    return {};
}

CommandResult run_stages(const CommandContext& context, const StagesArgs& args) {
    auto device = open_step(context);
    if (!device) return std::move(device).error();
    if (args.active) {
        if (args.stages.empty()) {
            return CommandError::plain("at least one stage value (e.g. 800x800) is required");
        }
        std::vector<hid::DpiStage> stages;
        for (const auto& text : args.stages) {
            auto stage = parse_stage(text);
            if (!stage) return std::move(stage).error();
            stages.push_back(*stage);
        }
        if (auto set = hid::set_dpi_stages(*device, *args.active, stages); !set) {
            return CommandError::from(set.error());
        }
        if (auto saved = profile::record(context, *device, args); !saved) return saved;
        if (context.output.json) {
            return context.output.emit(documents::stages(*args.active, stages));
        }
        fmt::print("DPI stages updated, active = stage {}\n", *args.active);
        return {};
    }
    if (!args.stages.empty()) return CommandError::plain("--active is required when writing stages");

    auto read = hid::get_dpi_stages(*device);
    if (!read) return CommandError::from(read.error());
    if (context.output.json) {
        return context.output.emit(documents::stages(read->active, read->stages()));
    }
    fmt::print("Active: stage {}\n", read->active);
    const auto stages = read->stages();
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const bool active = static_cast<std::uint8_t>(i + 1) == read->active;
        fmt::print(" {} {}: {}x{}\n", active ? '*' : ' ', i + 1, stages[i].x, stages[i].y);
    }
    return {};
}

}  // namespace orlix
