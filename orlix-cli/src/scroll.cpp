// scroll: the settings of a motorised scroll wheel.
#include "scroll.hpp"

#include <fmt/format.h>

#include <array>

#include "commands.hpp"
#include "documents.hpp"
#include "grammar.hpp"

namespace orlix {

namespace {

/// What a write confirms, per setting, in the order of hid::ScrollSetting.
constexpr std::array<std::string_view, 3> CONFIRMATIONS{
    "Scroll mode set to",
    "Scroll acceleration set to",
    "Smart reel set to",
};

// For the mode, `on` means free spin and off means tactile; the other two settings are plain
// switches.
hid::Status set_scroll(const hid::DeviceHandle& device, hid::ScrollSetting setting, bool on) {
    switch (setting) {
        case hid::ScrollSetting::Mode:
            return hid::set_scroll_mode(device,
                                        on ? hid::ScrollMode::FreeSpin : hid::ScrollMode::Tactile);
        case hid::ScrollSetting::Acceleration:
            return hid::set_scroll_acceleration(device, on);
        // Leaves the switch for the return below it, so that every path returns a value.
        case hid::ScrollSetting::SmartReel:
            break;
    }
    return hid::set_smart_reel(device, on);
}

}  // namespace

std::string_view scroll_mode_word(hid::ScrollMode mode) {
    // The comparison serves as the index: 0 picks "tactile" and 1 "free", so the grammar must list
    // its words in that order.
    return grammar::scroll_words(hid::ScrollSetting::Mode)[mode == hid::ScrollMode::FreeSpin];
}

// Borrows the words of the acceleration setting; run_scroll shows the smart reel with them too.
std::string_view switch_word(bool on) {
    return grammar::scroll_words(hid::ScrollSetting::Acceleration)[on];
}

// With a setting given, writes it and confirms; without one, reads all three and shows them. Any
// device error ends the run before output.
CommandResult run_scroll(const CommandContext& context, const ScrollArgs& args) {
    auto opened = open_step(context);
    if (!opened) return std::move(opened).error();
    const hid::DeviceHandle& device = *opened;
    if (args.setting) {
        if (auto set = set_scroll(device, *args.setting, args.on); !set) {
            return CommandError::from(set.error());
        }
        // Recorded only after the mouse has accepted the setting, and before any output, so a
        // failure to print does not lose it.
        context.outcome.set = Setting{setting::Scroll{*args.setting, args.on}};
        if (context.output.json) {
            return context.output.emit(documents::scroll_setting(*args.setting, args.on));
        }
        // The setting's numeric value indexes CONFIRMATIONS, so a new enumerator needs an entry at
        // the matching place.
        return context.output.confirm(
            fmt::format("{} {}\n", CONFIRMATIONS[static_cast<std::size_t>(*args.setting)],
                        grammar::scroll_words(*args.setting)[args.on]));
    }
    auto scroll = hid::get_scroll(device);
    if (!scroll) return CommandError::from(scroll.error());
    if (context.output.json) return context.output.emit(documents::scroll(*scroll));
    fmt::print("Mode:         {}\nAcceleration: {}\nSmart reel:   {}\n",
               scroll_mode_word(scroll->mode), switch_word(scroll->acceleration),
               switch_word(scroll->smart_reel));
    return {};
}

}  // namespace orlix
