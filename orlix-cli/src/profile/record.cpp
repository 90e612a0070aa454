// --save: the setting a command has just set, recorded in the mouse's entry.

#include <variant>

#include "file.hpp"
#include "grammar.hpp"
#include "hold.hpp"
#include "keys.hpp"
#include "match.hpp"
#include "writer.hpp"

namespace orlix::profile {

namespace {

// Gives the colours in the order effect_args reads them back, first and then second for the dual
// breath. A kind without colours gives an empty array.
toml::array colors_of(const hid::Effect& effect) {
    toml::array colors;
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, hid::effect::BreathDual>) {
                colors.push_back(hex(e.first));
                colors.push_back(hex(e.second));
            } else if constexpr (requires { e.color; }) {
                colors.push_back(hex(e.color));
            }
        },
        effect);
    return colors;
}

// Writes only the keys that belong to the kind, because effect_args refuses a speed on anything
// but reactive and a direction on anything but wave. The two functions must change together, or a
// saved entry could no longer be applied.
toml::table effect_table(const setting::Effect& set) {
    toml::table t;
    t.insert_or_assign("kind", std::string(grammar::effect_name(set.kind)));
    if (auto colors = colors_of(set.effect); !colors.empty()) {
        t.insert_or_assign("colors", std::move(colors));
    }
    if (const auto* reactive = std::get_if<hid::effect::Reactive>(&set.effect)) {
        t.insert_or_assign("speed", static_cast<std::int64_t>(reactive->speed));
    }
    if (const auto* wave = std::get_if<hid::effect::Wave>(&set.effect)) {
        t.insert_or_assign("direction", static_cast<std::int64_t>(wave->direction));
    }
    // Without this mark render_lines would split the table into one dotted line per key, such as
    // effect.logo.kind, instead of a single { kind = ... } value.
    t.is_inline(true);
    return t;
}

/// The update that records what a command set.
Update recorded(const Setting& set) {
    // The second argument of update is the key inside a table, such as a scroll key or a zone, and
    // is empty when the setting is the whole key. Numbers are widened to int64_t, the integer type
    // of TOML.
    return std::visit(
        [&](const auto& value) -> Update {
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<V, setting::Poll>) {
                return update("poll", "", static_cast<std::int64_t>(value.hz));
            } else if constexpr (std::is_same_v<V, setting::Dpi>) {
                // One number is stored, which dpi_value reads back as the same value for both
                // axes.
                return update("dpi", "", static_cast<std::int64_t>(value.dpi));
            } else if constexpr (std::is_same_v<V, setting::Stages>) {
                return update("stages", "", stages_table(value.active, value.stages));
            } else if constexpr (std::is_same_v<V, setting::Idle>) {
                return update("idle", "", static_cast<std::int64_t>(value.seconds));
            } else if constexpr (std::is_same_v<V, setting::Threshold>) {
                return update("threshold", "", static_cast<std::int64_t>(value.percent));
            } else if constexpr (std::is_same_v<V, setting::Scroll>) {
                std::string key(SCROLL_KEYS[static_cast<std::size_t>(value.setting)]);
                // The mode is stored as its word and the other scroll settings as true or false,
                // the same forms plan_scroll accepts.
                if (value.setting == hid::ScrollSetting::Mode) {
                    return update("scroll", key,
                                  std::string(grammar::scroll_words(value.setting)[value.on]));
                }
                return update("scroll", key, value.on);
            } else if constexpr (std::is_same_v<V, setting::Brightness>) {
                return update("brightness", lower(set.zone),
                              static_cast<std::int64_t>(value.level));
            } else {
                // A new kind of setting without a branch of its own stops the build here instead
                // of being recorded as an effect.
                static_assert(std::is_same_v<V, setting::Effect>);
                return update("effect", lower(set.zone), effect_table(value));
            }
        },
        set.value);
}

}  // namespace

// What prepare found, kept until record needs it. The hold lives as long as the recorder, so the
// profile stays locked while the command talks to the mouse. The entry belongs to the profile
// beside it, while spec is a plain pointer that State does not own.
struct Recorder::State {
    Location where;
    Hold held;
    std::unique_ptr<Profile> profile;
    const Entry* entry;
    const hid::DeviceSpec* spec;
};

// The constructor, the move and the destructor are defined here because State is complete only in
// this file, and unique_ptr needs the full type to delete it.
Recorder::Recorder(std::unique_ptr<State> state) : state_(std::move(state)) {}
Recorder::Recorder(Recorder&& other) noexcept = default;
Recorder::~Recorder() = default;

hid::Result<Recorder, CommandError> Recorder::prepare(const CommandContext& context) {
    // Adds that nothing was sent to any failure of the profile itself. A failure to open the mouse
    // is returned below without this wrapping.
    auto cannot = [](CommandError why) {
        return CommandError::wrap("the profile cannot be updated, so nothing was sent",
                                  std::move(why));
    };
    auto where = locate(context.profile);
    if (!where) return cannot(std::move(where).error());
    // The lock comes before the load. Were the file read first, another run could change it in
    // between, and the later write would start from old contents.
    auto held = hold(*where);
    if (!held) return cannot(std::move(held).error());
    auto profile = load(*where);
    if (!profile) return cannot(std::move(profile).error());
    auto opened = open_step(context);
    if (!opened) return std::move(opened).error();
    const hid::DeviceHandle& device = *opened;
    const Entry* entry = entry_for(**profile, device.spec(), serial_if_needed(**profile, device));
    // Moving the unique_ptr leaves the Profile where it is in memory, so the entry found just
    // above remains valid inside the State.
    return Recorder(std::make_unique<State>(
        State{std::move(*where), std::move(*held), std::move(*profile), entry, &device.spec()}));
}

CommandResult Recorder::record(const Setting& set) const {
    const State& s = *state_;
    auto written = write(s.where, s.held, *s.profile, s.entry, *s.spec, {recorded(set)});
    if (!written) {
        // By now the mouse has already accepted the setting, so the message says that only the
        // profile lags behind.
        return CommandError::wrap("the mouse took the setting, but the profile was not updated",
                                  std::move(written).error());
    }
    return {};
}

}  // namespace orlix::profile
