/*
 * Describes the command line as constant tables and turns parsed values into typed commands.
 * root() and globals() give access to the tables, where a Command names its arguments, its nested
 * commands and a fill function. A fill function looks its values up in Values by argument id and
 * returns the filled CliCommand, or nullopt when a needed value is absent, with the id left in
 * `missing`. The ids are plain strings shared by table and fill function, so renaming one side
 * alone still compiles but the lookup then finds nothing. The effect and scroll word tables also
 * serve other code through effect_name() and scroll_words().
 */
#include "grammar.hpp"

#include <array>

#include "text.hpp"

namespace orlix::grammar {

// Returns a pointer into `entries`, good only while they stay unchanged. The first entry with the
// id is taken, so repeated values of one argument belong in that entry's `values`.
const Values::Entry* Values::find(std::string_view id) const {
    for (const Entry& e : entries) {
        if (e.arg->id == id) return &e;
    }
    return nullptr;
}

std::optional<std::string> Values::text(std::string_view id) const {
    // The last value wins when there are several. An entry without values, as a flag may have,
    // counts as absent here.
    if (const Entry* e = find(id); e != nullptr && !e->values.empty()) return e->values.back();
    // Noted even though the method is const, so that a fill function can simply return nullopt and
    // the argument can still be named. Each failed lookup replaces the id of the one before.
    missing = id;
    return std::nullopt;
}

// Does not touch `missing`, because for most settings an absent number is a valid request to read.
// Text that is no number gives the same nullopt, so it must have been checked against the
// argument's type before.
std::optional<std::uint64_t> Values::number(std::string_view id) const {
    const Entry* e = find(id);
    if (e == nullptr || e->values.empty()) return std::nullopt;
    // The limit is the widest possible: range checks belong to the Arg's type, min and max, not to
    // this lookup.
    auto v = parse_unsigned(e->values.back(), UINT64_MAX);
    if (auto* n = std::get_if<std::uint64_t>(&v)) return *n;
    return std::nullopt;
}

// Absent gives an empty list and leaves `missing` alone; a caller that needs at least one value
// has to check, as fill_custom() does.
std::vector<std::string> Values::list(std::string_view id) const {
    const Entry* e = find(id);
    return e != nullptr ? e->values : std::vector<std::string>{};
}

// The entry's presence is the whole answer; its values are not looked at.
bool Values::flag(std::string_view id) const { return find(id) != nullptr; }

// Tells a value the user gave from one filled in by default: `static COLOR logo` and `static
// COLOR` have the same zone, but only the first is typed.
bool Values::typed(std::string_view id) const {
    const Entry* e = find(id);
    return e != nullptr && !e->defaulted;
}

namespace {

template <class T>
std::optional<T> narrow(std::optional<std::uint64_t> v) {
    if (!v) return std::nullopt;
    // The cast drops high bits silently: 70000 as a uint16_t would become 4464. Only arguments
    // whose Type already limits them to the width of T may come through here. An absent value
    // stays absent.
    return static_cast<T>(*v);
}

// Shared by the effects and brightness. Because of the default, text("zone") is expected to
// succeed even when no zone was typed.
constexpr Arg zone_arg{.id = "zone", .kind = Kind::Positional, .value_name = "ZONE",
                       .default_value = "logo"};
constexpr Arg color_arg{.id = "color", .kind = Kind::Positional, .value_name = "COLOR",
                        .required = true};

// ---- effect kinds -------------------------------------------------------------------------

constexpr std::array<Arg, 1> ZONE_ONLY{zone_arg};
// The required colour stands before the zone, which has a default, so the zone can be left off the
// end.
constexpr std::array<Arg, 2> COLOR_ZONE{color_arg, zone_arg};
constexpr std::array<Arg, 3> DUAL_ARGS{
    Arg{.id = "color1", .kind = Kind::Positional, .value_name = "COLOR1", .required = true},
    Arg{.id = "color2", .kind = Kind::Positional, .value_name = "COLOR2", .required = true},
    zone_arg,
};
// Speed comes before zone, so naming a zone means giving the speed too: `reactive COLOR 2 logo`.
constexpr std::array<Arg, 3> REACTIVE_ARGS{
    color_arg,
    Arg{.id = "speed", .kind = Kind::Positional, .value_name = "SPEED", .type = Type::U8,
        .default_value = "2"},
    zone_arg,
};

constexpr std::array<Arg, 2> WAVE_ARGS{
    Arg{.id = "direction", .kind = Kind::Positional, .value_name = "DIRECTION", .type = Type::U8,
        .min = 1, .max = 2, .default_value = "1",
        .help = "1 or 2: the two opposite directions along the mouse"},
    zone_arg,
};
// Takes any number of colours, so no positional could follow it; that is why there is no zone
// argument.
constexpr std::array<Arg, 1> CUSTOM_ARGS{
    Arg{.id = "colors", .kind = Kind::Positional, .value_name = "COLOR", .required = true,
        .multiple = true,
        .help = "One colour for every LED, or one colour per LED in order"},
};

std::optional<CliCommand> fill_custom(const Values& v) {
    EffectArgs e;
    e.kind = EffectKind::Custom;
    e.zone = "matrix";
    e.colors = v.list("colors");
    if (e.colors.empty()) {
        // list() does not record what was absent, so it is done here by hand.
        v.missing = "colors";
        return std::nullopt;
    }
    return e;
}

// One function per kind, made from one template. The `if constexpr` branches must match the kind's
// argument table: looking up an id that the table does not declare would make the effect fail as
// if an argument were missing.
template <EffectKind K>
std::optional<CliCommand> fill_effect(const Values& v) {
    EffectArgs e;
    e.kind = K;
    auto zone = v.text("zone");
    if (!zone) return std::nullopt;
    e.zone = *zone;
    e.zone_typed = v.typed("zone");
    if constexpr (K == EffectKind::BreathDual) {
        // Both colours are looked up before either is tested.
        auto c1 = v.text("color1");
        auto c2 = v.text("color2");
        if (!c1 || !c2) return std::nullopt;
        e.color = *c1;
        e.color2 = *c2;
    } else if constexpr (K == EffectKind::Static || K == EffectKind::BreathSingle ||
                         K == EffectKind::Reactive || K == EffectKind::Blink) {
        auto c = v.text("color");
        if (!c) return std::nullopt;
        e.color = *c;
    }
    if constexpr (K == EffectKind::Reactive) {
        // text() is called only for its side effect of recording the missing id, which number()
        // lacks. The fallback of 2 repeats the default in REACTIVE_ARGS, and the two should stay
        // equal.
        if (!v.text("speed")) return std::nullopt;
        e.speed = static_cast<std::uint8_t>(v.number("speed").value_or(2));
    }
    if constexpr (K == EffectKind::Wave) {
        // The same pairing as for speed: text() reports absence, and the fallback of 1 repeats the
        // default in WAVE_ARGS.
        if (!v.text("direction")) return std::nullopt;
        e.direction = static_cast<std::uint8_t>(v.number("direction").value_or(1));
    }
    return e;
}

// In the order of EffectKind, which effect_name() relies on.
constexpr std::array<Command, 11> EFFECT_KINDS{{
    {"none", "", ZONE_ONLY, {}, fill_effect<EffectKind::None>},
    {"spectrum", "", ZONE_ONLY, {}, fill_effect<EffectKind::Spectrum>},
    {"breath-random", "", ZONE_ONLY, {}, fill_effect<EffectKind::BreathRandom>},
    {"static", "", COLOR_ZONE, {}, fill_effect<EffectKind::Static>},
    {"breath-single", "", COLOR_ZONE, {}, fill_effect<EffectKind::BreathSingle>},
    {"breath-dual", "", DUAL_ARGS, {}, fill_effect<EffectKind::BreathDual>},
    {"reactive", "", REACTIVE_ARGS, {}, fill_effect<EffectKind::Reactive>},
    {"wave", "", WAVE_ARGS, {}, fill_effect<EffectKind::Wave>},
    {"blink", "", COLOR_ZONE, {}, fill_effect<EffectKind::Blink>},
    {"on", "", ZONE_ONLY, {}, fill_effect<EffectKind::On>},
    {"custom", "", CUSTOM_ARGS, {}, fill_custom},
}};

// ---- udev actions -------------------------------------------------------------------------

constexpr std::array<Arg, 1> INSTALL_ARGS{
    Arg{.id = "yes", .kind = Kind::Flag, .short_name = 'y', .long_name = "yes",
        .help = "Skip the sudo confirmation prompt. For non-interactive use"},
};
constexpr std::array<Arg, 1> UNINSTALL_ARGS{
    Arg{.id = "yes", .kind = Kind::Flag, .short_name = 'y', .long_name = "yes"},
};

template <UdevAction A>
std::optional<CliCommand> fill_udev(const Values& v) {
    // `show` declares no arguments, so its flag is false without a lookup.
    return UdevArgs{A, A != UdevAction::Show && v.flag("yes")};
}

constexpr std::array<Command, 3> UDEV_ACTIONS{{
    {"install",
     "Install the rule, and the units unless packaged, then reload. Prompts before re-executing "
     "via sudo",
     INSTALL_ARGS, {}, fill_udev<UdevAction::Install>},
    {"uninstall",
     "Remove the rule and the units orlix wrote, then reload. Prompts before re-executing via "
     "sudo",
     UNINSTALL_ARGS, {}, fill_udev<UdevAction::Uninstall>},
    {"show", "Print the embedded rule body and whether it and each unit are installed", {}, {},
     fill_udev<UdevAction::Show>},
}};

// ---- subcommands --------------------------------------------------------------------------

constexpr std::array<Arg, 1> DPI_ARGS{
    Arg{.id = "dpi", .kind = Kind::Positional, .value_name = "DPI", .type = Type::U16,
        .help = "Single value applied to both axes"},
};
// Neither required nor given a default, so that leaving it out stays visible as an empty optional,
// which means read. The single values of dpi, threshold and idle work the same way.
constexpr std::array<Arg, 1> POLL_ARGS{
    Arg{.id = "hz", .kind = Kind::Positional, .value_name = "HZ", .type = Type::U16},
};
constexpr std::array<Arg, 2> BRIGHTNESS_ARGS{
    zone_arg,
    Arg{.id = "value", .kind = Kind::Positional, .value_name = "VALUE", .type = Type::U8},
};
// The table cannot say that the two belong together, so both are optional here and run_stages()
// refuses one without the other.
constexpr std::array<Arg, 2> STAGES_ARGS{
    Arg{.id = "active", .kind = Kind::Option, .long_name = "active", .value_name = "ACTIVE",
        .type = Type::U8, .help = "1-based active stage to make current"},
    Arg{.id = "stages", .kind = Kind::Positional, .value_name = "STAGES", .multiple = true,
        .help = "One or more `XxY` stages, e.g. `800x800 1600x1600`. X-only also accepted"},
};
constexpr std::array<Arg, 1> THRESHOLD_ARGS{
    Arg{.id = "percent", .kind = Kind::Positional, .value_name = "PERCENT", .type = Type::U8},
};
constexpr std::array<Arg, 1> IDLE_ARGS{
    Arg{.id = "seconds", .kind = Kind::Positional, .value_name = "SECONDS", .type = Type::U16},
};

constexpr std::array<Arg, 1> SAVE_ARGS{
    Arg{.id = "serial", .kind = Kind::Flag, .long_name = "serial",
        .help = "Make the entry apply only to this mouse, by its serial number"},
};
constexpr std::array<Arg, 2> APPLY_ARGS{
    Arg{.id = "node", .kind = Kind::Option, .long_name = "node", .value_name = "NODE",
        .help = "Only the mouse on this hidraw node (`/dev/hidraw3` or `hidraw3`)"},
    Arg{.id = "watch", .kind = Kind::Flag, .long_name = "watch",
        .help = "Then, if the mouse's entry has `watch = true`, stay while it is plugged in: "
                "apply again when it comes online, tell a low battery"},
};

// For commands that need nothing from the values; it never fails. With ScrollArgs it yields the
// form without a setting, which is the read.
template <class T>
std::optional<CliCommand> fill_plain(const Values&) {
    return T{};
}

// ---- scroll settings ----------------------------------------------------------------------

// Indexed by the value sent: 0 and 1.
constexpr std::array<std::string_view, 2> MODE_WORDS{"tactile", "free"};
// The off word comes first and the on word second, as fill_scroll() compares with index 1.
constexpr std::array<std::string_view, 2> SWITCH_WORDS{"off", "on"};

// The choices are a view of the same words that fill_scroll() compares with, so what is accepted
// and what is understood cannot drift apart.
constexpr std::array<Arg, 1> SCROLL_MODE_ARGS{
    Arg{.id = "mode", .kind = Kind::Positional, .value_name = "MODE", .type = Type::Choice,
        .required = true, .choices = MODE_WORDS},
};
constexpr std::array<Arg, 1> SCROLL_SWITCH_ARGS{
    Arg{.id = "state", .kind = Kind::Positional, .value_name = "STATE", .type = Type::Choice,
        .required = true, .choices = SWITCH_WORDS},
};

template <hid::ScrollSetting S>
std::optional<CliCommand> fill_scroll(const Values& v) {
    // The two argument tables use different ids, "mode" and "state", so the lookup depends on the
    // setting.
    auto word = v.text(S == hid::ScrollSetting::Mode ? "mode" : "state");
    if (!word) return std::nullopt;
    // True for the second word: `scroll mode free` gives Mode with true, `scroll acceleration off`
    // gives Acceleration with false. Any other word would also count as false, so the choice must
    // have been checked before.
    return ScrollArgs{S, *word == scroll_words(S)[1]};
}

// The setting comes from the template argument, not from the row's position, so the order here is
// free. The typed name is "smart-reel", whereas the JSON key is "smart_reel".
constexpr std::array<Command, 3> SCROLL_SETTINGS{{
    {"mode", "Set the wheel to turn in tactile steps or to spin freely", SCROLL_MODE_ARGS, {},
     fill_scroll<hid::ScrollSetting::Mode>},
    {"acceleration", "Turn scroll acceleration on or off", SCROLL_SWITCH_ARGS, {},
     fill_scroll<hid::ScrollSetting::Acceleration>},
    {"smart-reel", "Turn smart reel (free spin while the wheel turns fast) on or off",
     SCROLL_SWITCH_ARGS, {}, fill_scroll<hid::ScrollSetting::SmartReel>},
}};

// effect and udev have nested commands but no fill function, so they mean nothing without one of
// them. scroll has both: alone it reads, and with a nested command it sets.
constexpr std::array<Command, 14> SUBCOMMANDS{{
    {"list", "List connected and supported devices", {}, {}, fill_plain<ListArgs>},
    {"info", "Show device identity and current settings", {}, {}, fill_plain<InfoArgs>},
    {"dpi", "Read or set the DPI. With no value, reads", DPI_ARGS, {},
     [](const Values& v) -> std::optional<CliCommand> {
         return DpiArgs{narrow<std::uint16_t>(v.number("dpi"))};
     }},
    {"poll", "Read or set the polling rate in Hz (125, 500, 1000; up to 8000 on some models)", POLL_ARGS, {},
     [](const Values& v) -> std::optional<CliCommand> {
         return PollArgs{narrow<std::uint16_t>(v.number("hz"))};
     }},
    {"brightness", "Read or set the brightness for a zone (0-255)", BRIGHTNESS_ARGS, {},
     [](const Values& v) -> std::optional<CliCommand> {
         auto zone = v.text("zone");
         if (!zone) return std::nullopt;
         // Whether the zone was typed travels with it, since the default makes the name alone
         // ambiguous.
         return BrightnessArgs{*zone, v.typed("zone"), narrow<std::uint8_t>(v.number("value"))};
     }},
    {"effect", "Apply a lighting effect to a zone", {}, EFFECT_KINDS},
    {"stages", "Read or write DPI stages. With no args, reads", STAGES_ARGS, {},
     [](const Values& v) -> std::optional<CliCommand> {
         // With neither argument this gives an empty optional and an empty list, the combination
         // that run_stages() takes as a read.
         return StagesArgs{narrow<std::uint8_t>(v.number("active")), v.list("stages")};
     }},
    {"battery", "Show battery level, charging status, and low-battery threshold", {}, {},
     fill_plain<BatteryArgs>},
    {"threshold", "Read or set the low-battery threshold as a percent (0..=100)", THRESHOLD_ARGS,
     {},
     [](const Values& v) -> std::optional<CliCommand> {
         return ThresholdArgs{narrow<std::uint8_t>(v.number("percent"))};
     }},
    {"idle", "Read or set the device idle / sleep timeout in seconds", IDLE_ARGS, {},
     [](const Values& v) -> std::optional<CliCommand> {
         return IdleArgs{narrow<std::uint16_t>(v.number("seconds"))};
     }},
    {"scroll", "Read the scroll wheel's mode, acceleration and smart reel, or set one of them", {},
     SCROLL_SETTINGS, fill_plain<ScrollArgs>},
    {"save", "Write the mouse's current settings to its entry in the profile", SAVE_ARGS, {},
     [](const Values& v) -> std::optional<CliCommand> { return SaveArgs{v.flag("serial")}; }},
    {"apply", "Apply the profile to every connected mouse that has an entry in it", APPLY_ARGS,
     {},
     [](const Values& v) -> std::optional<CliCommand> {
         // Uses find() rather than text(), which would record the optional --node as missing.
         const auto* node = v.find("node");
         if (node == nullptr || node->values.empty()) return ApplyArgs{{}, v.flag("watch")};
         return ApplyArgs{node->values.back(), v.flag("watch")};
     }},
    {"udev",
     "Manage the udev rule that grants access to the mice and the units that apply the profile",
     {},
     UDEV_ACTIONS},
}};

// These belong to the run as a whole, so they stay out of the commands' own lists. Their results
// sit in Cli next to the command, where dispatch() reads device, profile and save.
constexpr std::array<Arg, 5> GLOBALS{
    Arg{.id = "verbose", .kind = Kind::Count, .short_name = 'v', .long_name = "verbose",
        .help = "Increase log verbosity. -v = info, -vv = debug, -vvv = trace"},
    Arg{.id = "device", .kind = Kind::Option, .short_name = 'd', .long_name = "device",
        .value_name = "VID:PID",
        .help = "Target a specific device as `VID:PID` in hex (e.g. `1532:00a3`). Default: first "
                "supported"},
    Arg{.id = "json", .kind = Kind::Flag, .long_name = "json",
        .help = "Print the result as one JSON document instead of text"},
    Arg{.id = "profile", .kind = Kind::Option, .long_name = "profile", .value_name = "FILE",
        .help = "Profile file to read and write. Default: $XDG_CONFIG_HOME/orlix/profile.toml"},
    Arg{.id = "save", .kind = Kind::Flag, .long_name = "save",
        .help = "Also record the setting in the profile once the mouse has accepted it"},
};

// Has no fill function, so a subcommand is needed. The tables refer to one another by span, which
// is why the root comes last, after everything it leads to.
constexpr Command ROOT{"orlix", "Userspace configuration tool for Razer mice", {}, SUBCOMMANDS};

}  // namespace

// The tables have static storage, so the reference and the span below stay valid for the whole
// run.
const Command& root() { return ROOT; }
std::span<const Arg> globals() { return GLOBALS; }

std::string_view effect_name(EffectKind kind) {
    // No range check: an EffectKind beyond the table's eleven rows would read past its end. The
    // name is the word typed on the command line, and the JSON documents print the same one.
    return EFFECT_KINDS[static_cast<std::size_t>(kind)].name;
}

// The fixed length of 2 lets callers use a boolean state as the index: 0 for off or tactile, 1 for
// on or free.
std::span<const std::string_view, 2> scroll_words(hid::ScrollSetting setting) {
    if (setting == hid::ScrollSetting::Mode) return MODE_WORDS;
    return SWITCH_WORDS;
}

}  // namespace orlix::grammar
