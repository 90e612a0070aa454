// brightness and effect.
#include "lighting.hpp"

#include <fmt/format.h>

#include "commands.hpp"
#include "documents.hpp"
#include "orlix/hid/lighting.hpp"
#include "orlix/hid/protocol.hpp"
#include "text.hpp"
#include "values.hpp"

namespace orlix {

namespace {

CommandError not_supported() {
    return CommandError::from(hid::DeviceError::command_not_supported());
}

/// Shows the colours of a custom frame: `colors` as given, one for every LED when one is given.
CommandResult run_custom(const CommandContext& context, const hid::DeviceHandle& device,
                         const EffectArgs& args) {
    // Colours are parsed before the model is looked at, so a malformed colour is reported first,
    // even on a model without lighting.
    auto colors = parse_colors(args.colors);
    if (!colors) return std::move(colors).error();
    const hid::DeviceSpec& spec = device.spec();
    if (!spec.lighting) return CommandError::plain("device has no lighting");
    if (!spec.lighting->frame) return not_supported();
    const std::size_t leds = spec.lighting->columns;
    // With 8 columns, 1 or 8 colours pass and 3 are refused. On a model with LEDs this also turns
    // away an empty list, which `colors->front()` below depends on.
    if (colors->size() != 1 && colors->size() != leds) {
        // One LED reads better in the singular, where "1 or 1" says nothing.
        if (leds == 1)
            return CommandError::plain(fmt::format("{} has 1 LED: give 1 colour", spec.name));
        return CommandError::plain(
            fmt::format("{} has {} LEDs: give 1 or {} colours", spec.name, leds, leds));
    }
    // The list is handed over as given; a single colour is not spread over the LEDs here.
    if (auto set = hid::set_custom_frame(device, *colors); !set) {
        return CommandError::from(set.error());
    }
    if (context.output.json) {
        // The document lists one colour per LED: with 3 LEDs and one colour given, that colour
        // appears three times. A full list replaces the filled row.
        std::vector<hid::Rgb> row(leds, colors->front());
        if (colors->size() == leds) row = *colors;
        return context.output.emit(documents::custom(row));
    }
    return {};
}

}  // namespace

// Works on the arguments alone, without the mouse. Only the colours that the chosen kind uses are
// parsed, so a malformed `color` goes unnoticed for Spectrum, for instance.
hid::Result<hid::Effect, CommandError> build_effect(const EffectArgs& args) {
    auto color = [&](const std::string& text) { return parse_color(text); };
    switch (args.kind) {
        case EffectKind::None:
            return hid::Effect{hid::effect::None{}};
        case EffectKind::Spectrum:
            return hid::Effect{hid::effect::Spectrum{}};
        case EffectKind::BreathRandom:
            return hid::Effect{hid::effect::BreathRandom{}};
        case EffectKind::On:
            return hid::Effect{hid::effect::On{}};
        case EffectKind::Wave:
            return hid::Effect{hid::effect::Wave{args.direction}};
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
        case EffectKind::Blink: {
            auto c = color(args.color);
            if (!c) return std::move(c).error();
            return hid::Effect{hid::effect::Blink{*c}};
        }
        // The colours are parsed in order, and when both are malformed the error is about the
        // first.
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
            // The speed the mouse is sent: what is told and recorded is that one.
            return hid::Effect{hid::effect::Reactive{hid::reactive_speed(args.speed), *c}};
        }
        case EffectKind::Custom:
            break;  // a frame, not an effect of one zone: see parse_colors
    }
    // Reached for Custom. `run_effect` branches off to `run_custom` before calling this function,
    // so the error is for callers that do not.
    return CommandError::plain("custom colours are not an effect of one zone");
}

// All or nothing: the first malformed text ends the parse with its error and no partial list is
// returned. Order and duplicates are kept, and an empty input gives an empty list.
hid::Result<std::vector<hid::Rgb>, CommandError> parse_colors(
    const std::vector<std::string>& texts) {
    std::vector<hid::Rgb> out;
    out.reserve(texts.size());
    for (const std::string& text : texts) {
        auto c = parse_color(text);
        if (!c) return std::move(c).error();
        out.push_back(*c);
    }
    return out;
}

// The result points into the zone table of `spec`, so it must not be used after that table is
// gone. Names match in any letter case, and the first match wins.
hid::Result<const hid::Zone*, CommandError> resolve_zone(const hid::DeviceSpec& spec,
                                                         std::string_view name, bool typed) {
    if (!spec.lighting) return CommandError::plain("device has no lighting");
    const auto& zones = spec.lighting->zones;
    for (const hid::Zone& zone : zones) {
        if (equal_ignoring_case(zone.name, name)) return &zone;
    }
    // The default names a zone most models have; a model without it still has a zone to use.
    if (!typed && !zones.empty()) return &zones.front();
    // Reached when a typed name matches no zone, so a typing mistake never changes some other
    // zone, and also for a default name when the zone table is empty.
    return CommandError::plain(fmt::format("unknown zone {}", name));
}

// Sets the brightness when a value is given and reads it otherwise. The zone is resolved first for
// both, so an unknown zone ends the command before any brightness is read or written.
CommandResult run_brightness(const CommandContext& context, const BrightnessArgs& args) {
    auto opened = open_step(context);
    if (!opened) return std::move(opened).error();
    const hid::DeviceHandle& device = *opened;
    auto zone = resolve_zone(device.spec(), args.zone, args.zone_typed);
    if (!zone) return std::move(zone).error();
    if (args.value) {
        if (auto set = hid::set_brightness(device, **zone, *args.value); !set) {
            return CommandError::from(set.error());
        }
        // Recorded only once the mouse has accepted the value, and before any output, so the
        // record stands even if writing the output fails. The zone goes in under its catalogue
        // name: typed as "logo", a zone listed as "Logo" is recorded as "Logo".
        context.outcome.set = Setting{setting::Brightness{*args.value}, (*zone)->name};
        if (context.output.json) {
            return context.output.emit(documents::brightness((*zone)->name, *args.value));
        }
        return context.output.confirm(fmt::format("Brightness set to {}\n", *args.value));
    }
    auto value = hid::get_brightness(device, **zone);
    if (!value) return CommandError::from(value.error());
    if (context.output.json) {
        return context.output.emit(documents::brightness((*zone)->name, *value));
    }
    // The text form of a read is the bare number on a line of its own, without a label or the
    // zone.
    fmt::print("{}\n", *value);
    return {};
}

CommandResult run_effect(const CommandContext& context, const EffectArgs& args) {
    auto opened = open_step(context);
    if (!opened) return std::move(opened).error();
    const hid::DeviceHandle& device = *opened;
    // Must come before `build_effect`, which refuses Custom. A custom frame also takes no zone, so
    // `args.zone` is not looked at on this path.
    if (args.kind == EffectKind::Custom) return run_custom(context, device, args);
    // Effect and zone are both settled before `set_effect`, so a malformed colour or unknown zone
    // is reported with no effect sent. If both are wrong, the colour error is the one shown.
    auto effect = build_effect(args);
    if (!effect) return std::move(effect).error();
    auto zone = resolve_zone(device.spec(), args.zone, args.zone_typed);
    if (!zone) return std::move(zone).error();
    if (auto set = hid::set_effect(device, **zone, *effect); !set) {
        return CommandError::from(set.error());
    }
    // Takes the built effect rather than the raw arguments, so a Reactive speed is recorded as
    // `reactive_speed` returned it. The JSON document below uses the same object and therefore
    // agrees with the record.
    context.outcome.set = Setting{setting::Effect{args.kind, *effect}, (*zone)->name};
    if (context.output.json) {
        return context.output.emit(documents::effect(args.kind, (*zone)->name, *effect));
    }
    return {};
}

}  // namespace orlix
