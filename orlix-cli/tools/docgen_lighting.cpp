/*
 * Turns the lighting data of the device catalogue into documentation, once as roff and once as a
 * Markdown table. Both writers go through the catalogue in its own order, skip models without
 * lighting and pass the others to `describe`, which merges zones that offer the same things. The
 * offers come from the effect bits of a zone, named through a table indexed by effect code. The
 * writers differ in markup only, so a change in what is grouped or listed belongs in the shared
 * helpers.
 */
#include "docgen_lighting.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "cli.hpp"
#include "grammar.hpp"
#include "orlix/hid/catalogue.hpp"
#include "orlix/hid/lighting.hpp"

namespace orlix::docgen {

namespace {

// The subcommand of each effect code, in code order.
constexpr std::array<EffectKind, std::variant_size_v<hid::Effect>> KIND_OF_CODE{
    EffectKind::None,         EffectKind::Static,       EffectKind::Spectrum,
    EffectKind::BreathRandom, EffectKind::BreathSingle, EffectKind::BreathDual,
    EffectKind::Reactive,     EffectKind::Wave,         EffectKind::Blink,
    EffectKind::On,
};

// Changes ASCII letters only and does not depend on the locale; other bytes pass through.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

/// What a user can do with a zone: its effect subcommands, then "brightness" when it has one.
std::vector<std::string> zone_offers(const hid::Zone& zone) {
    hid::EffectMask mask = 0;
    // An effect counts as offered when at least one of the zone's groups has it.
    for (const hid::EffectGroup& g : zone.groups) mask |= g.effects;
    std::vector<std::string> out;
    // Bit n of the mask is the effect with code n: a mask of 6 has bits 1 and 2 set and gives the
    // names of Static and Spectrum. The table is as long as hid::Effect has alternatives, so a new
    // alternative needs its entry there, in code order; a missing one would be filled with the
    // zero value of EffectKind.
    for (std::size_t code = 0; code < KIND_OF_CODE.size(); ++code) {
        if ((mask >> code) & 1u) out.emplace_back(grammar::effect_name(KIND_OF_CODE[code]));
    }
    // Part of the offers that `describe` compares, so two zones with equal effects stay apart when
    // only one has a brightness.
    if (zone.brightness) out.emplace_back("brightness");
    return out;
}

/// One model: zones with the same offers share an entry, in match order of their first zone.
struct ModelLighting {
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>>
        groups;                // zones, offers
    unsigned custom_leds = 0;  ///< LEDs of the custom frame; 0: none
};

// With zones A, B and C, where A and C offer the same, the result is two groups: a and c, then b.
ModelLighting describe(const hid::LightingSpec& lighting) {
    ModelLighting m;
    for (const hid::Zone& z : lighting.zones) {
        auto offers = zone_offers(z);
        bool joined = false;
        for (auto& [zones, same] : m.groups) {
            if (same == offers) {
                zones.push_back(lower(z.name));
                joined = true;
                break;
            }
        }
        if (!joined) m.groups.push_back({{lower(z.name)}, std::move(offers)});
    }
    // The column count is taken only together with a custom frame; otherwise 0 stays and both
    // writers leave the LEDs out.
    if (lighting.frame) m.custom_leds = lighting.columns;
    return m;
}

// `open` and `close` go around each item, not around the list, so every zone name gets its own
// font change or backquotes.
std::string join(const std::vector<std::string>& items, std::string_view sep,
                 std::string_view open = "", std::string_view close = "") {
    std::string out;
    for (const auto& s : items) {
        out += fmt::format("{}{}{}{}", out.empty() ? "" : sep, open, s, close);
    }
    return out;
}

std::string custom_text(unsigned leds) {
    return fmt::format("{} LED{}", leds, leds == 1 ? "" : "s");
}

}  // namespace

std::string lighting_man_section() {
    std::string out = ".SH LIGHTING\n";
    out += fmt::format(
        "What each model can light: its zones, the \\fB{0} effect\\fR kinds and "
        "\\fB{0} brightness\\fR of each, and the LEDs that \\fB{0} effect custom\\fR colours one "
        "by one. An effect a zone lacks is refused with nothing sent. Models not listed have no "
        "lighting that orlix drives.\n",
        grammar::PROGRAM);
    for (const hid::DeviceSpec& spec : hid::catalogue()) {
        if (!spec.lighting) continue;
        const ModelLighting m = describe(*spec.lighting);
        // The \fR inside the .B line ends the bold, so the name is bold and the id is not. Ids are
        // padded to four hex digits, as in 00a3.
        out += fmt::format(".TP\n.B {} \\fR({:04x}:{:04x})\n", spec.name, spec.vid, spec.pid);
        std::vector<std::string> parts;
        for (const auto& [zones, offers] : m.groups) {
            parts.push_back(
                fmt::format("{}: {}", join(zones, ", ", "\\fB", "\\fR"), join(offers, ", ")));
        }
        if (m.custom_leds != 0) parts.push_back("custom: " + custom_text(m.custom_leds));
        out += join(parts, "; ") + ".\n";
    }
    return out;
}

std::string lighting_markdown() {
    std::string out = "| model | id | zones: effects | custom |\n|---|---|---|---|\n";
    for (const hid::DeviceSpec& spec : hid::catalogue()) {
        if (!spec.lighting) continue;
        const ModelLighting m = describe(*spec.lighting);
        std::vector<std::string> parts;
        for (const auto& [zones, offers] : m.groups) {
            parts.push_back(fmt::format("{}: {}", join(zones, ", ", "`", "`"), join(offers, ", ")));
        }
        // A model without a custom frame keeps an empty last cell, so each row has four columns.
        out += fmt::format("| {} | {:04x}:{:04x} | {} | {} |\n", spec.name, spec.vid, spec.pid,
                           join(parts, "; "), m.custom_leds != 0 ? custom_text(m.custom_leds) : "");
    }
    return out;
}

}  // namespace orlix::docgen
