// brightness and effect.
#include "lighting.hpp"

#include <fmt/format.h>

#include "commands.hpp"
#include "documents.hpp"
#include "orlix/hid/lighting.hpp"
#include "text.hpp"
#include "values.hpp"

namespace orlix {

namespace {

hid::Result<hid::Effect, CommandError> build_effect(const EffectArgs& args) {
    auto color = [&](const std::string& text) { return parse_color(text); };
    switch (args.kind) {
        case EffectKind::None: return hid::Effect{hid::effect::None{}};
        case EffectKind::Spectrum: return hid::Effect{hid::effect::Spectrum{}};
        case EffectKind::BreathRandom: return hid::Effect{hid::effect::BreathRandom{}};
        case EffectKind::Static: {
            auto c = color(args.color);
            if (!c) return std::move(c).error();
            return hid::Effect{hid::effect::Static{*c}};
        }
        case EffectKind::BreathSingle: {
            auto c = color(args.color);
            if (!c) return std::move(c).error();
            return hid::Effect{hid::effect::BreathSingle{*c}};
        }
        case EffectKind::BreathDual: {
            auto first = color(args.color);
            if (!first) return std::move(first).error();
            auto second = color(args.color2);
            if (!second) return std::move(second).error();
            return hid::Effect{hid::effect::BreathDual{*first, *second}};
        }
        case EffectKind::Reactive: {
            auto c = color(args.color);
            if (!c) return std::move(c).error();
            return hid::Effect{hid::effect::Reactive{args.speed, *c}};
        }
    }
    return hid::Effect{hid::effect::None{}};
}

}  // namespace

hid::Result<const hid::Zone*, CommandError> resolve_zone(const hid::DeviceSpec& spec,
                                                         std::string_view name, bool typed) {
    if (!spec.lighting) return CommandError::plain("device has no lighting");
    const auto& zones = spec.lighting->zones;
    for (const hid::Zone& zone : zones) {
        if (equal_ignoring_case(zone.name, name)) return &zone;
    }
    // The default names a zone most models have; a model without it still has a zone to use.
    if (!typed && !zones.empty()) return &zones.front();
    return CommandError::plain(fmt::format("unknown zone {}", name));
}

CommandResult run_brightness(const CommandContext& context, const BrightnessArgs& args) {
    auto device = open_step(context);
    if (!device) return std::move(device).error();
    auto zone = resolve_zone(device->spec(), args.zone, args.zone_typed);
    if (!zone) return std::move(zone).error();
    if (args.value) {
        if (auto set = hid::set_brightness(*device, (*zone)->led_id, *args.value); !set) {
            return CommandError::from(set.error());
        }
        if (context.output.json) {
            return context.output.emit(documents::brightness((*zone)->name, *args.value));
        }
        fmt::print("Brightness set to {}\n", *args.value);
        return {};
    }
    auto value = hid::get_brightness(*device, (*zone)->led_id);
    if (!value) return CommandError::from(value.error());
    if (context.output.json) {
        return context.output.emit(documents::brightness((*zone)->name, *value));
    }
    fmt::print("{}\n", *value);
    return {};
}

CommandResult run_effect(const CommandContext& context, const EffectArgs& args) {
    auto device = open_step(context);
    if (!device) return std::move(device).error();
    auto effect = build_effect(args);
    if (!effect) return std::move(effect).error();
    auto zone = resolve_zone(device->spec(), args.zone, args.zone_typed);
    if (!zone) return std::move(zone).error();
    if (auto set = hid::set_effect(*device, **zone, *effect); !set) {
        return CommandError::from(set.error());
    }
    if (context.output.json) {
        return context.output.emit(documents::effect(args.kind, (*zone)->name, *effect));
    }
    return {};
}

}  // namespace orlix
