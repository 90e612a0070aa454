// The profile file: reading and checking it, `apply`, `save` and --save.
//
// Every value of the file goes through the same request builders as the commands, against the
// model's catalogue row: the check before `apply` sends anything and the check of what `save`
// read are the builders themselves, so no value is judged twice in two ways.

// The TOML library is used header-only, in this file alone: the other commands never load it.
#define TOML_HEADER_ONLY 1
// With exceptions off, toml::parse returns a result that is either a table or an error. `load` and
// `reads_as` test that result, so a syntax error comes back as a value and needs no catch.
#define TOML_EXCEPTIONS 0
// Its writers go through iostreams, whose locale machinery every run would then load.
#define TOML_ENABLE_FORMATTERS 0
// Whole numbers are read with from_chars. Floats (never a valid value here) keep the library's
// stringstream: its from_chars for floats would make the program need libm, which the portable
// build must not.
#define TOML_FLOAT_CHARCONV 0
#define TOML_INT_CHARCONV 1
#include <toml++/toml.h>

#include "profile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "grammar.hpp"
#include "json.hpp"
#include "lighting.hpp"
#include "orlix/hid/protocol.hpp"
#include "orlix/hid/scroll.hpp"
#include "replace_file.hpp"
#include "values.hpp"
#include "vid_pid.hpp"

namespace orlix::profile {

namespace {

// ---- problems with a line -----------------------------------------------------------------

struct Problem {
    // toml++ counts lines from 1, so 0 stands for a problem without a position.
    toml::source_index line = 0;
    std::string what;
};
// A value or the Problem that stopped it. The path of the file is not known at this level; `load`
// adds it through `file_error`.
template <class T>
using Checked = hid::Result<T, Problem>;
using Done = hid::Result<void, Problem>;

// Callers pass the innermost node they were judging, so a bad item in an array spread over several
// lines is reported on its own line and not on that of the array.
Problem at(const toml::node& node, std::string what) {
    return {node.source().begin.line, std::move(what)};
}
// For problems with the name itself, such as an unknown key or zone: the position is that of the
// key, not of its value.
Problem at(const toml::key& key, std::string what) {
    return {key.source().begin.line, std::move(what)};
}

// Gives the form that compilers use, for example "profile.toml:3: poll must be a whole number from
// 0 to 65535".
CommandError file_error(std::string_view path, const Problem& p) {
    return CommandError::plain(fmt::format("{}:{}: {}", path, p.line, p.what));
}

// Changes ASCII capitals and leaves other bytes as they are, so the result does not depend on the
// locale and UTF-8 sequences stay whole.
std::string lower(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Four hex digits with leading zeros on both sides: vendor 0x1532 and product 0x7c give
// "1532:007c", the form that `ids` shows in its error messages.
std::string id_text(const hid::DeviceSpec& spec) {
    return fmt::format("{:04x}:{:04x}", spec.vid, spec.pid);
}

// ---- reading values -------------------------------------------------------------------------

Checked<std::uint64_t> whole(const toml::node& node, std::string_view name, std::uint64_t max) {
    // A float, a text or a boolean gives nullptr here, so 1000.0 is refused just as "1000" is. The
    // sign is tested before the cast to unsigned, and `max` also guards the narrowing casts that
    // callers make on the result.
    const auto* n = node.as_integer();
    if (n == nullptr || n->get() < 0 || static_cast<std::uint64_t>(n->get()) > max) {
        return at(node, fmt::format("{} must be a whole number from 0 to {}", name, max));
    }
    return static_cast<std::uint64_t>(n->get());
}

/// A number for both axes, [X, Y], or a text as the stages command takes it ("800x1600").
Checked<hid::Dpi> dpi_value(const toml::node& node, std::string_view name) {
    // The shape of the node picks the branch: an integer, a pair, or a text. An array of another
    // length than two falls through to the message at the end, which names the three accepted
    // forms.
    if (node.is_integer()) {
        auto both = whole(node, name, 65535);
        if (!both) return std::move(both).error();
        // The limit of 65535 passed to `whole` is what makes this cast lossless.
        const auto v = static_cast<std::uint16_t>(*both);
        return hid::Dpi{v, v};
    }
    if (const auto* pair = node.as_array(); pair != nullptr && pair->size() == 2) {
        auto x = whole(*pair->get(0), name, 65535);
        if (!x) return std::move(x).error();
        auto y = whole(*pair->get(1), name, 65535);
        if (!y) return std::move(y).error();
        return hid::Dpi{static_cast<std::uint16_t>(*x), static_cast<std::uint16_t>(*y)};
    }
    // The text goes to the same parser as the command's own arguments; its message gets the name
    // of the key in front and the line of the node.
    if (const auto* text = node.as_string()) {
        auto stage = parse_stage(text->get());
        if (!stage) return at(node, fmt::format("{}: {}", name, stage.error().message));
        return *stage;
    }
    return at(node, fmt::format("{} must be a number, [X, Y] or \"XxY\"", name));
}

// 800 by 800 is shown as "800", 800 by 1600 as "800x1600".
std::string dpi_text(hid::Dpi d) {
    return d.x == d.y ? fmt::format("{}", d.x) : fmt::format("{}x{}", d.x, d.y);
}

// Refuses a table with a key outside `known`, so that a misspelt name is reported instead of being
// ignored. `prefix` only serves the message: "stages." and "activ" give "unknown key
// stages.activ".
Done only_keys(const toml::table& table, std::initializer_list<std::string_view> known,
               std::string_view prefix) {
    for (auto&& [key, value] : table) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || key.str() == k;
        if (!ok) return at(key, fmt::format("unknown key {}{}", prefix, key.str()));
    }
    return {};
}

// ---- the settings ---------------------------------------------------------------------------

/// One setting of one mouse, ready to send: what `apply` prints, and the requests.
struct Step {
    std::string key;    ///< "poll", "brightness.logo"
    std::string value;  ///< "1000 Hz"
    hid::RequestList requests;
};
using Steps = std::vector<Step>;

// Wraps a single report so that settings of one report and settings of several, such as the
// polling rate and effects, fit the same Step and are sent by the same call.
hid::RequestList one(const hid::Report& request) {
    hid::RequestList list;
    list.items[0] = request;
    list.count = 1;
    return list;
}

// Adds the model's name to the builder's message, because one entry may list several models and
// the refusal comes from one of them.
Problem refused(const toml::node& node, std::string_view key, const hid::DeviceSpec& spec,
                const hid::DeviceError& error) {
    return at(node, fmt::format("{}: {} ({})", key, error.display(), spec.name));
}

// `whole` merely makes sure that the number fits the 16-bit parameter. Which rates this model
// takes is decided by the request builder, and the other plan functions split the work in the same
// way.
Done plan_poll(const toml::node& node, const hid::DeviceSpec& spec, Steps& out) {
    auto hz = whole(node, "poll", 65535);
    if (!hz) return std::move(hz).error();
    auto requests = hid::set_polling_rate_requests(spec, static_cast<std::uint16_t>(*hz));
    if (!requests) return refused(node, "poll", spec, requests.error());
    out.push_back({"poll", fmt::format("{} Hz", *hz), *requests});
    return {};
}

// The value may come in any form that `dpi_value` reads, but the step shows it in the short form
// of `dpi_text`.
Done plan_dpi(const toml::node& node, const hid::DeviceSpec& spec, Steps& out) {
    auto dpi = dpi_value(node, "dpi");
    if (!dpi) return std::move(dpi).error();
    auto request = hid::set_dpi_request(spec, *dpi);
    if (!request) return refused(node, "dpi", spec, request.error());
    out.push_back({"dpi", dpi_text(*dpi), one(*request)});
    return {};
}

// Reads the table in three steps: its keys, then the active number, then the list. Both keys are
// required, since the stages and the active one go to the mouse in a single request.
Done plan_stages(const toml::node& node, const hid::DeviceSpec& spec, Steps& out) {
    const auto* table = node.as_table();
    if (table == nullptr) return at(node, "stages must be a table: { active = N, list = [...] }");
    if (auto known = only_keys(*table, {"active", "list"}, "stages."); !known) return known;
    const toml::node* active = table->get("active");
    const toml::node* list = table->get("list");
    if (active == nullptr || list == nullptr) return at(node, "stages needs active and list");
    // 255 is the limit of the 8-bit parameter. The number is handed to the builder together with
    // the list, so it is not compared with the list's length here.
    auto number = whole(*active, "stages.active", 255);
    if (!number) return std::move(number).error();
    const auto* items = list->as_array();
    if (items == nullptr) return at(*list, "stages.list must be an array of stages");
    std::vector<hid::DpiStage> stages;
    std::string shown;
    // The loop builds the stages and their display text side by side. A list of 800 and [400,
    // 1600] with active = 2 ends up as "800x800 400x1600, active 2".
    for (const toml::node& item : *items) {
        auto stage = dpi_value(item, "a stage");
        if (!stage) return std::move(stage).error();
        stages.push_back(*stage);
        shown += fmt::format("{}{}x{}", shown.empty() ? "" : " ", stage->x, stage->y);
    }
    const auto n = static_cast<std::uint8_t>(*number);
    auto request = hid::set_dpi_stages_request(spec, n, stages);
    if (!request) return refused(node, "stages", spec, request.error());
    out.push_back({"stages", fmt::format("{}, active {}", shown, n), one(*request)});
    return {};
}

// Seconds go to the builder as they stand in the file; the accepted range is the model's.
Done plan_idle(const toml::node& node, const hid::DeviceSpec& spec, Steps& out) {
    auto seconds = whole(node, "idle", 65535);
    if (!seconds) return std::move(seconds).error();
    auto request = hid::set_idle_timeout_request(spec, static_cast<std::uint16_t>(*seconds));
    if (!request) return refused(node, "idle", spec, request.error());
    out.push_back({"idle", fmt::format("{} s", *seconds), one(*request)});
    return {};
}

// The value is a percentage, yet the limit here is that of the 8-bit parameter; the builder judges
// the percentage.
Done plan_threshold(const toml::node& node, const hid::DeviceSpec& spec, Steps& out) {
    auto percent = whole(node, "threshold", 255);
    if (!percent) return std::move(percent).error();
    auto request =
        hid::set_low_battery_threshold_request(spec, static_cast<std::uint8_t>(*percent));
    if (!request) return refused(node, "threshold", spec, request.error());
    out.push_back({"threshold", fmt::format("{}%", *percent), one(*request)});
    return {};
}

/// The scroll table's keys, in the order of ScrollSetting and of the requests.
constexpr std::array<std::string_view, 3> SCROLL_KEYS{"mode", "acceleration", "smart_reel"};

/// `scroll = { mode = "free", acceleration = true, smart_reel = false }`, any of the three.
Done plan_scroll(const toml::node& node, const hid::DeviceSpec& spec, Steps& out) {
    // Makes one step for each key present, so a mouse can take one part of the table and fail on
    // another, and `apply` reports them separately.
    const auto* table = node.as_table();
    if (table == nullptr) {
        return at(node, "scroll must be a table: { mode = \"free\", acceleration = true }");
    }
    if (auto known = only_keys(*table, {"mode", "acceleration", "smart_reel"}, "scroll."); !known) {
        return known;
    }
    // The index doubles as the ScrollSetting value, which is why SCROLL_KEYS must keep the order
    // of that enum. Swapping two names would send one setting under the name of the other.
    for (std::size_t k = 0; k < SCROLL_KEYS.size(); ++k) {
        const toml::node* value = table->get(SCROLL_KEYS[k]);
        // A key left out leaves that setting of the mouse alone. An empty table is therefore valid
        // and plans no step.
        if (value == nullptr) continue;
        const auto setting = static_cast<hid::ScrollSetting>(k);
        // A pair of words for the setting: index 0 is the word for off and index 1 the word for
        // on. For the mode these are the two accepted texts.
        const auto words = grammar::scroll_words(setting);
        const std::string name = fmt::format("scroll.{}", SCROLL_KEYS[k]);
        bool on = false;
        if (setting == hid::ScrollSetting::Mode) {
            const auto* word = value->as_string();
            // Capitals are folded before the comparison. A value that is not a text leads to the
            // same message as an unknown word.
            const std::string given = word != nullptr ? lower(word->get()) : std::string();
            if (given != words[0] && given != words[1]) {
                return at(*value,
                          fmt::format("{} must be \"{}\" or \"{}\"", name, words[0], words[1]));
            }
            on = given == words[1];
        } else {
            const auto* flag = value->as_boolean();
            if (flag == nullptr) return at(*value, fmt::format("{} must be true or false", name));
            on = flag->get();
        }
        auto request = hid::set_scroll_request(spec, setting, on);
        if (!request) return refused(*value, name, spec, request.error());
        // `on` serves as an index here: false picks words[0] and true picks words[1].
        out.push_back({name, std::string(words[on]), one(*request)});
    }
    return {};
}

/// The zone a key of the brightness or effect table names on this model.
Checked<const hid::Zone*> zone_of(const toml::key& key, std::string_view table,
                                  const hid::DeviceSpec& spec) {
    // Finds the zone among those of this model, so the same key can be valid on one model of an
    // entry and refused on another.
    auto zone = resolve_zone(spec, key.str());
    if (!zone) {
        return at(key,
                  fmt::format("{}.{}: {} ({})", table, key.str(), zone.error().message, spec.name));
    }
    return *zone;
}

/// The zones of a brightness or effect table with their values, in the model's zone order
/// (the table's own order is that of its keys' bytes, capitals first).
Checked<std::vector<std::pair<const hid::Zone*, const toml::node*>>> zones_of(
    const toml::table& table, std::string_view name, const hid::DeviceSpec& spec) {
    // The pairs point into the catalogue row and into the parsed table. They own nothing and must
    // not outlive the profile.
    std::vector<std::pair<const hid::Zone*, const toml::node*>> zones;
    for (auto&& [key, value] : table) {
        auto zone = zone_of(key, name, spec);
        if (!zone) return std::move(zone).error();
        zones.emplace_back(*zone, &value);
    }
    // The comparison is of zone addresses, which gives the model's order as long as the zones of a
    // model lie in one array. Keys that resolve to the same zone compare equal, and the stable
    // sort leaves them in the table's order.
    std::stable_sort(zones.begin(), zones.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return zones;
}

// Makes one step per zone in the table. When a later zone is refused, `out` still holds the steps
// of the earlier ones; callers drop the whole list on an error, so one bad zone skips the complete
// key for that model.
Done plan_brightness(const toml::node& node, const hid::DeviceSpec& spec, Steps& out) {
    const auto* table = node.as_table();
    if (table == nullptr) return at(node, "brightness must be a table of zones: { logo = 255 }");
    auto zones = zones_of(*table, "brightness", spec);
    if (!zones) return std::move(zones).error();
    for (const auto& [zone, value_node] : *zones) {
        const toml::node& value = *value_node;
        // The name comes from the catalogue and not from the key in the file, so `apply` prints
        // the same name however the user spelt the zone.
        const std::string name = "brightness." + lower(zone->name);
        auto level = whole(value, name, 255);
        if (!level) return std::move(level).error();
        auto request = hid::set_brightness_request(spec, *zone, static_cast<std::uint8_t>(*level));
        if (!request) return refused(value, name, spec, request.error());
        out.push_back({name, fmt::format("{}", *level), one(*request)});
    }
    return {};
}

/// How many colours each effect kind of one zone takes, in EffectKind order. Custom, the last
/// kind, sets a frame rather than a zone and has no place in a zone's entry.
constexpr std::array<std::size_t, 10> COLORS_OF{0, 0, 0, 1, 1, 2, 1, 0, 1, 0};

/// The `effect` command's arguments that an effect table describes.
Checked<EffectArgs> effect_args(const toml::node& node, std::string_view name) {
    // Turns the table into the same argument struct that the command line fills. The colours stay
    // texts here; `build_effect` parses them later.
    const auto* table = node.as_table();
    if (table == nullptr) {
        return at(node,
                  fmt::format("{} must be a table: {{ kind = \"static\", colors = [...] }}", name));
    }
    if (auto known =
            only_keys(*table, {"kind", "colors", "speed", "direction"}, fmt::format("{}.", name));
        !known) {
        return std::move(known).error();
    }
    EffectArgs args;
    // Null when the key is missing or is not a text. Both cases skip the loop below and end in the
    // message that lists the kinds.
    const auto* kind = table->get_as<std::string>("kind");
    bool found = false;
    // Tries the kinds in enum order and stops at the first whose name matches exactly. args.kind
    // is set before the comparison, so after a match it holds the matching kind.
    for (std::size_t k = 0; kind != nullptr && k < COLORS_OF.size() && !found; ++k) {
        args.kind = static_cast<EffectKind>(k);
        found = grammar::effect_name(args.kind) == kind->get();
    }
    if (!found) {
        std::string kinds;
        for (std::size_t k = 0; k < COLORS_OF.size(); ++k) {
            kinds += fmt::format("{}{}", k == 0 ? "" : ", ",
                                 grammar::effect_name(static_cast<EffectKind>(k)));
        }
        // A text that names no kind is reported on its own line; a missing kind, or one that is
        // not a text, on the line of the entry.
        return at(kind != nullptr ? static_cast<const toml::node&>(*kind) : node,
                  fmt::format("{}.kind must be one of {}", name, kinds));
    }
    // `found` was true to get here, so `kind` is not null and args.kind is a valid index into the
    // table.
    const std::size_t wanted = COLORS_OF[static_cast<std::size_t>(args.kind)];
    const toml::node* colors = table->get("colors");
    const auto* list = colors != nullptr ? colors->as_array() : nullptr;
    const std::size_t given = list != nullptr ? list->size() : 0;
    // The number of colours must match exactly, too many being refused like too few. A kind
    // without colours accepts both a missing `colors` and an empty list, while a kind with one
    // colour and no `colors` fails as 0 against 1.
    if ((colors != nullptr && list == nullptr) || given != wanted) {
        return at(colors != nullptr ? *colors : node,
                  fmt::format("{}: {} takes {} colour{} in colors", name, kind->get(), wanted,
                              wanted == 1 ? "" : "s"));
    }
    // At most two rounds, since no kind in COLORS_OF takes more than two colours: the first goes
    // to `color` and the second to `color2`.
    for (std::size_t i = 0; i < given; ++i) {
        const auto* text = list->get_as<std::string>(i);
        if (text == nullptr) return at(*list->get(i), fmt::format("{}: a colour is a text", name));
        (i == 0 ? args.color : args.color2) = text->get();
    }
    // Without the key, args.speed keeps the default of EffectArgs, as it does when the command is
    // given no speed.
    if (const toml::node* speed = table->get("speed")) {
        // A speed on another kind is refused rather than dropped, so the file does not hold a
        // value that has no effect. `recorded` keeps to the same rule when it writes an entry.
        if (args.kind != EffectKind::Reactive) {
            return at(*speed, fmt::format("{}: only reactive takes a speed", name));
        }
        auto value = whole(*speed, fmt::format("{}.speed", name), 255);
        if (!value) return std::move(value).error();
        args.speed = static_cast<std::uint8_t>(*value);
    }
    if (const toml::node* direction = table->get("direction")) {
        // The same rule as for the speed: `recorded` writes a direction for a wave and for no
        // other kind.
        if (args.kind != EffectKind::Wave) {
            return at(*direction, fmt::format("{}: only wave takes a direction", name));
        }
        auto value = whole(*direction, fmt::format("{}.direction", name), 255);
        if (!value) return std::move(value).error();
        args.direction = static_cast<std::uint8_t>(*value);
    }
    return args;
}

// Six lower-case digits without a prefix: red 255, green 0, blue 0 gives "ff0000". `colors_of`
// writes colours to the file in this form as well.
std::string hex(hid::Rgb c) {
    return fmt::format("{:02x}{:02x}{:02x}", c.r, c.g, c.b);
}

/// "static ff0000", "reactive 00ff00 speed 2"
std::string effect_text(const EffectArgs& args, const hid::Effect& effect) {
    // `args` and `effect` must describe the same effect: the name and the wave's direction come
    // from `args`, the colours and the speed from the built effect.
    std::string text(grammar::effect_name(args.kind));
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            // Kinds with a text of their own come first. Reactive also has a `color` member, so
            // the general branch would match it and lose the speed if it stood higher. A kind
            // without colours adds nothing to its name.
            if constexpr (std::is_same_v<E, hid::effect::BreathDual>) {
                text += fmt::format(" {} {}", hex(e.first), hex(e.second));
            } else if constexpr (std::is_same_v<E, hid::effect::Reactive>) {
                text += fmt::format(" {} speed {}", hex(e.color), e.speed);
            } else if constexpr (std::is_same_v<E, hid::effect::Wave>) {
                text += fmt::format(" direction {}", args.direction);
            } else if constexpr (requires { e.color; }) {
                text += fmt::format(" {}", hex(e.color));
            }
        },
        effect);
    return text;
}

// Each zone's value passes through three stages: `effect_args` checks the shape of the table,
// `build_effect` makes the effect from it, and the request builder decides whether the zone of
// this model can show it.
Done plan_effect(const toml::node& node, const hid::DeviceSpec& spec, Steps& out) {
    const auto* table = node.as_table();
    if (table == nullptr) {
        return at(node, "effect must be a table of zones: effect.logo = { kind = \"static\" }");
    }
    auto zones = zones_of(*table, "effect", spec);
    if (!zones) return std::move(zones).error();
    for (const auto& [zone, value_node] : *zones) {
        const toml::node& value = *value_node;
        const std::string name = "effect." + lower(zone->name);
        auto args = effect_args(value, name);
        if (!args) return std::move(args).error();
        // This stage takes no model, so its message carries the zone's name but no model name.
        auto effect = build_effect(*args);
        if (!effect) return at(value, fmt::format("{}: {}", name, effect.error().message));
        // An effect may need several requests. They stay together in one step and so count as one
        // setting in the totals of `apply`.
        auto requests = hid::set_effect_requests(spec, *zone, *effect);
        if (!requests) return refused(value, name, spec, requests.error());
        out.push_back({name, effect_text(*args, *effect), *requests});
    }
    return {};
}

// ---- reading settings back, for `save` ------------------------------------------------------

toml::array pair(hid::Dpi d) {
    // TOML integers are signed 64-bit numbers, hence the casts. Both axes are written even when
    // they agree, so a list of stages has one uniform shape.
    toml::array a;
    a.push_back(static_cast<std::int64_t>(d.x));
    a.push_back(static_cast<std::int64_t>(d.y));
    return a;
}

/// One number when both axes agree, as a user would write it.
void put_dpi(toml::table& out, std::string_view key, hid::Dpi d) {
    // `dpi_value` reads both forms back, so 800 by 800 saved as 800 and 800 by 1600 saved as [800,
    // 1600] pass the check on the next load.
    if (d.x == d.y) {
        out.insert_or_assign(key, static_cast<std::int64_t>(d.x));
    } else {
        out.insert_or_assign(key, pair(d));
    }
}

toml::table stages_table(std::uint8_t active, std::span<const hid::DpiStage> stages) {
    toml::array list;
    for (const hid::DpiStage& s : stages) list.push_back(pair(s));
    toml::table t;
    t.insert_or_assign("active", static_cast<std::int64_t>(active));
    t.insert_or_assign("list", std::move(list));
    // The flag decides the layout: an inline table is written as { ... } on one line, whereas
    // `render_lines` would break a table without it into dotted keys.
    t.is_inline(true);
    return t;
}

/// A setting that the mouse reports as one number.
template <auto get>
hid::Status read_number(const hid::DeviceHandle& device, std::string_view key, toml::table& out) {
    // The getter is a template argument, so that each instance is a plain function with the
    // signature Row::read needs. On an error `out` is left as it was.
    auto value = get(device);
    if (!value) return std::move(value).error();
    out.insert_or_assign(key, static_cast<std::int64_t>(*value));
    return {};
}

// Reads one pair of values and lets `put_dpi` choose between the single number and the pair.
hid::Status read_dpi(const hid::DeviceHandle& device, std::string_view key, toml::table& out) {
    auto dpi = hid::get_dpi(device);
    if (!dpi) return std::move(dpi).error();
    put_dpi(out, key, *dpi);
    return {};
}

// Stores the active number and the list under one key, in the shape that `plan_stages` reads.
hid::Status read_stages(const hid::DeviceHandle& device, std::string_view key, toml::table& out) {
    auto read = hid::get_dpi_stages(device);
    if (!read) return std::move(read).error();
    out.insert_or_assign(key, stages_table(read->active, read->stages()));
    return {};
}

hid::Status read_scroll(const hid::DeviceHandle& device, std::string_view key, toml::table& out) {
    auto scroll = hid::get_scroll(device);
    if (!scroll) return std::move(scroll).error();
    toml::table t;
    // The comparison is used as an index, with free spin picking words[1]. This is the same
    // mapping as in `plan_scroll`, where words[1] means on, so a saved mode reads back as the same
    // mode.
    t.insert_or_assign("mode",
                       std::string(grammar::scroll_words(
                           hid::ScrollSetting::Mode)[scroll->mode == hid::ScrollMode::FreeSpin]));
    t.insert_or_assign("acceleration", scroll->acceleration);
    t.insert_or_assign("smart_reel", scroll->smart_reel);
    t.is_inline(true);
    out.insert_or_assign(key, std::move(t));
    return {};
}

hid::Status read_brightness(const hid::DeviceHandle& device, std::string_view key,
                            toml::table& out) {
    toml::table zones;
    // The lighting group must be present. `run_save` makes sure of it by asking `has_brightness`
    // through Row::held first.
    for (const hid::Zone& zone : device.spec().lighting->zones) {
        // Zones without a brightness are left out; writing them would give the entry values that
        // the model refuses.
        if (!zone.brightness) continue;
        auto level = hid::get_brightness(device, zone);
        // One zone that cannot be read gives up the whole key, since `out` is filled after the
        // loop. The file therefore does not get a table with some of the zones missing.
        if (!level) return std::move(level).error();
        zones.insert_or_assign(lower(zone.name), static_cast<std::int64_t>(*level));
    }
    zones.is_inline(true);
    out.insert_or_assign(key, std::move(zones));
    return {};
}

/// One key of an entry. `apply` sends the settings in the order of this table.
struct Row {
    std::string_view key;
    /// The steps of the key's value on one model; the value or the model's refusal is the error.
    Done (*plan)(const toml::node& value, const hid::DeviceSpec& spec, Steps& out);
    /// Reads the setting from the mouse into `out` for `save`; nullptr: it cannot be read back.
    hid::Status (*read)(const hid::DeviceHandle& device, std::string_view key, toml::table& out);
    /// Whether the model has the setting at all.
    bool (*held)(const hid::DeviceSpec& spec);
};

/// Whether the model has this capability group.
template <auto group>
bool has(const hid::DeviceSpec& spec) {
    // `group` is a pointer to one of the optional members of DeviceSpec; the row's capability is
    // the question whether that member is filled.
    return (spec.*group).has_value();
}
// Stricter than asking for the lighting group: a model whose zones all lack a brightness would
// otherwise have an empty table saved.
bool has_brightness(const hid::DeviceSpec& spec) {
    if (!spec.lighting) return false;
    for (const hid::Zone& zone : spec.lighting->zones) {
        if (zone.brightness) return true;
    }
    return false;
}

// The order counts in several places: the steps of `apply`, the updates of `save` and the lines of
// a rewritten entry follow it. The check takes the known setting names from here too, so a new
// setting needs a row before a file may use it. The null reader makes `save` pass over the effect.
constexpr std::array<Row, 8> ROWS{{
    {"poll", plan_poll, read_number<hid::get_polling_rate>, has<&hid::DeviceSpec::polling>},
    {"dpi", plan_dpi, read_dpi, has<&hid::DeviceSpec::dpi>},
    {"stages", plan_stages, read_stages, has<&hid::DeviceSpec::dpi>},
    {"idle", plan_idle, read_number<hid::get_idle_timeout>, has<&hid::DeviceSpec::idle>},
    {"threshold", plan_threshold, read_number<hid::get_low_battery_threshold>,
     has<&hid::DeviceSpec::battery>},
    {"scroll", plan_scroll, read_scroll, has<&hid::DeviceSpec::scroll>},
    {"brightness", plan_brightness, read_brightness, has_brightness},
    {"effect", plan_effect, nullptr, has<&hid::DeviceSpec::lighting>},
}};

// ---- the file -------------------------------------------------------------------------------

/// One [[mouse]] entry that passed the check.
struct Entry {
    std::size_t index;  ///< position among the [[mouse]] tables
    const toml::table* table;
    std::vector<const hid::DeviceSpec*> models;  ///< of its ids, in the file's order
    const std::string* serial;                   ///< nullptr: any serial
};

// The entries point into `root`, so the two must live and die together. `load` keeps the profile
// behind a unique_ptr, which lets it be handed on without moving either.
struct Profile {
    std::string text;  ///< as read; empty for a file that does not exist yet
    toml::table root;
    std::vector<Entry> entries;
    // Separates a missing file from an empty one, which `text` alone cannot do. `run_apply` uses
    // it to refuse a missing file that the user named.
    bool exists = false;
};

// Returns 0 or an errno value. The content is appended to `text`, so the caller passes an empty
// string.
int read_all(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    // Opening a directory for reading succeeds, so it is recognised here and reported as such
    // before the first read.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return EISDIR;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before it delivered anything; the same read is simply
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Kept before the close, which may set errno itself.
            const int err = errno;
            ::close(fd);
            return err;
        }
        // Zero bytes mean the end of the file. Reading up to that point, instead of trusting a
        // size from fstat, also works for pipes.
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return 0;
}

// Checks one entry in a fixed order: its key names, the ids, the serial, then the settings. The
// settings come last because they are judged against the models that the ids name.
Checked<Entry> check_entry(std::size_t index, const toml::node& node) {
    const auto* table = node.as_table();
    if (table == nullptr) return at(node, "mouse must be [[mouse]] tables");
    // Runs before the ids are read, so a misspelt setting such as "pol" is reported even though no
    // model could say anything about it.
    for (auto&& [key, value] : *table) {
        bool known = key.str() == "ids" || key.str() == "serial";
        for (const Row& row : ROWS) known = known || key.str() == row.key;
        if (!known) return at(key, fmt::format("unknown key {}", key.str()));
    }
    Entry entry{index, table, {}, nullptr};
    const toml::node* ids = table->get("ids");
    if (ids == nullptr) return at(node, "a [[mouse]] entry needs ids = [\"VID:PID\", ...]");
    const auto* list = ids->as_array();
    // An empty list is refused because the entry could then match no mouse, and the settings below
    // would have no model to be checked against.
    if (list == nullptr || list->empty()) {
        return at(*ids, "ids must be a list of ids such as [\"1532:007c\"]");
    }
    for (const toml::node& id : *list) {
        const auto* text = id.as_string();
        if (text == nullptr) return at(id, "ids must be a list of ids such as [\"1532:007c\"]");
        auto pair = parse_vid_pid(text->get());
        if (!pair) return at(id, fmt::format("ids: {}", CommandError::from(pair.error()).message));
        const hid::DeviceSpec* spec = hid::find_spec(pair->vid, pair->pid);
        if (spec == nullptr) {
            return at(id, fmt::format("ids: {} is not a supported mouse", text->get()));
        }
        // Keeps the pointer that `find_spec` gave. `names` later compares these addresses, so they
        // must be those of the catalogue rows themselves. A repeated id merely repeats its
        // pointer.
        entry.models.push_back(spec);
    }
    if (const toml::node* serial = table->get("serial")) {
        const auto* text = serial->as_string();
        if (text == nullptr) return at(*serial, "serial must be a text");
        // Points into the parsed tree and copies nothing, as does the `table` member.
        entry.serial = &text->get();
    }
    // A value stands when one of the entry's models takes it: one entry may name a mouse's
    // cable and dongle ids, whose rows can differ (a dongle polling faster, say).
    for (const Row& row : ROWS) {
        const toml::node* value = table->get(row.key);
        if (value == nullptr) continue;
        // The refusal of the first model in the order of the ids. It is the one reported when no
        // model takes the value.
        std::optional<Problem> first;
        bool taken = false;
        for (const hid::DeviceSpec* spec : entry.models) {
            Steps steps;
            // A trial run: the requests are built and thrown away with `steps`. For ids A and B
            // with a rate that B alone supports, A fails, B succeeds and the value stands;
            // `run_apply` then shows it as skipped on A.
            auto planned = row.plan(*value, *spec, steps);
            if (planned) {
                taken = true;
                break;
            }
            if (!first) first = std::move(planned).error();
        }
        // `first` is set here: the list of models is not empty, and a model that did not take the
        // value left its problem behind.
        if (!taken) return std::move(*first);
    }
    return entry;
}

// Stops at the first problem, so the user sees one message per run. The top level may hold nothing
// but `mouse`.
Checked<std::vector<Entry>> check(const toml::table& root) {
    for (auto&& [key, value] : root) {
        if (key.str() != "mouse") return at(key, fmt::format("unknown key {}", key.str()));
    }
    std::vector<Entry> entries;
    const toml::node* mice = root.get("mouse");
    // An empty file, or one with nothing but comments, is valid and has no entries.
    if (mice == nullptr) return entries;
    const auto* list = mice->as_array();
    // Catches `mouse = 3` as well as [mouse] with single brackets, which makes a table and not an
    // array of tables.
    if (list == nullptr) return at(*mice, "mouse must be [[mouse]] tables");
    // The position is kept in the entry, because `write` and `edit_in_place` have to find the same
    // table again in a copy and among its neighbours.
    for (std::size_t i = 0; i < list->size(); ++i) {
        auto entry = check_entry(i, *list->get(i));
        if (!entry) return std::move(entry).error();
        entries.push_back(*entry);
    }
    return entries;
}

/// Reads and checks the whole file. A missing file gives an empty profile; `apply` tells a
/// named one apart.
hid::Result<std::unique_ptr<Profile>, CommandError> load(const Location& where) {
    auto profile = std::make_unique<Profile>();
    if (const int err = read_all(where.path, profile->text); err != 0) {
        // A missing file is the one read error that is let through. A file that exists but cannot
        // be read is an error, or `save` would replace it as if it were new.
        if (err != ENOENT) return CommandError::wrap_os(fmt::format("read {}", where.path), err);
        profile->text.clear();
        return profile;
    }
    profile->exists = true;
    auto parsed = toml::parse(std::string_view(profile->text), std::string_view(where.path));
    if (!parsed) {
        // A syntax error takes the same path:line form as a value that fails the check.
        return file_error(where.path, {parsed.error().source().begin.line,
                                       std::string(parsed.error().description())});
    }
    // The tree must be in its final place before `check` runs, since the entries it returns hold
    // pointers into it.
    profile->root = std::move(parsed).table();
    auto entries = check(profile->root);
    if (!entries) return file_error(where.path, entries.error());
    profile->entries = std::move(*entries);
    return profile;
}

// Compares addresses, not ids, so both sides must come from the catalogue.
bool names(const Entry& entry, const hid::DeviceSpec& spec) {
    for (const hid::DeviceSpec* m : entry.models) {
        if (m == &spec) return true;
    }
    return false;
}

/// Whether telling the entries for this model apart needs the mouse's serial number.
bool needs_serial(const Profile& profile, const hid::DeviceSpec& spec) {
    // True as soon as one entry for this model has a serial. Without such an entry the answer of
    // the mouse could not change the choice, and it is not asked.
    for (const Entry& e : profile.entries) {
        if (e.serial != nullptr && names(e, spec)) return true;
    }
    return false;
}

/// The entry of this mouse: the first one for its serial, else the first one for any serial.
const Entry* entry_for(const Profile& profile, const hid::DeviceSpec& spec,
                       const std::optional<std::string>& serial) {
    // Takes the first entry without a serial, but keeps looking, because an entry for the exact
    // serial wins wherever it stands. With an open entry first and one for "A1" second, the mouse
    // "A1" gets the second and other mice the first.
    const Entry* any = nullptr;
    for (const Entry& e : profile.entries) {
        if (!names(e, spec)) continue;
        if (e.serial == nullptr) {
            if (any == nullptr) any = &e;
        } else if (serial && *e.serial == *serial) {
            return &e;
        }
    }
    return any;
}

// Gives nothing in two cases: when the serial is not needed, and when the mouse did not tell it.
// In the second case `entry_for` passes over the entries with a serial and falls back to one for
// any serial.
std::optional<std::string> serial_if_needed(const Profile& profile,
                                            const hid::DeviceHandle& device) {
    if (!needs_serial(profile, device.spec())) return std::nullopt;
    auto serial = hid::get_serial(device);
    if (!serial) return std::nullopt;
    return std::move(*serial);
}

// ---- writing --------------------------------------------------------------------------------

/// One value to put into an entry: the whole key, or one zone of the brightness or effect table.
struct Update {
    std::string key;
    std::string zone;    ///< lower-case zone name under `key`; empty: the whole key
    // A toml::node cannot be held by value because it is an abstract base, so a table of one
    // element owns it.
    toml::table holder;  ///< the value, under "v"

    // The reference is valid while this Update lives. `update` is what fills "v", so an Update put
    // together by hand must set it too.
    const toml::node& value() const { return *holder.get("v"); }
};

template <class V>
Update update(std::string key, std::string zone, V&& value) {
    Update u{std::move(key), std::move(zone), {}};
    u.holder.insert_or_assign("v", std::forward<V>(value));
    return u;
}

void quote(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters in the comparison below.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            fmt::format_to(std::back_inserter(out), "\\u{:04X}", u);
        } else {
            out += c;
        }
    }
    out += '"';
}

void render_key(std::string& out, std::string_view key) {
    // TOML allows a key without quotes when it is made of ASCII letters, digits, underscores and
    // dashes. A zone name with a space needs the quotes, and so does an empty key.
    bool bare = !key.empty();
    for (const char c : key) {
        bare = bare && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-');
    }
    if (bare) {
        out += key;
    } else {
        quote(out, key);
    }
}

/// A value on one line, as a person would write it: inline tables list the effect's kind and
/// the stages' active number first.
void render(std::string& out, const toml::node& node) {
    // The branches cover the kinds that can pass the entry check: whole numbers, booleans, texts,
    // arrays and tables. A setting that introduces another kind needs a branch here, or its value
    // would be written as nothing.
    if (const auto* n = node.as_integer()) {
        fmt::format_to(std::back_inserter(out), "{}", n->get());
    } else if (const auto* b = node.as_boolean()) {
        out += b->get() ? "true" : "false";
    } else if (const auto* s = node.as_string()) {
        quote(out, s->get());
    } else if (const auto* a = node.as_array()) {
        out += '[';
        for (std::size_t i = 0; i < a->size(); ++i) {
            if (i != 0) out += ", ";
            render(out, *a->get(i));
        }
        out += ']';
    } else if (const auto* t = node.as_table()) {
        constexpr std::array<std::string_view, 9> FIRST{"kind",      "colors",       "speed",
                                                        "direction", "active",       "list",
                                                        "mode",      "acceleration", "smart_reel"};
        // Collects the known names in the order of FIRST, then the others in the table's own
        // order. An effect thus reads { kind = "static", colors = ["ff0000"] }, where the table's
        // order would put the colours first.
        std::vector<std::string_view> keys;
        for (std::string_view k : FIRST) {
            if (t->contains(k)) keys.push_back(k);
        }
        for (auto&& [key, value] : *t) {
            if (std::find(FIRST.begin(), FIRST.end(), std::string_view(key.str())) == FIRST.end()) {
                keys.push_back(key.str());
            }
        }
        out += '{';
        for (std::size_t i = 0; i < keys.size(); ++i) {
            out += i == 0 ? " " : ", ";
            render_key(out, keys[i]);
            out += " = ";
            render(out, *t->get(keys[i]));
        }
        // An empty table becomes {} without inner spaces.
        out += keys.empty() ? "}" : " }";
    }
}

std::string rendered(const toml::node& node) {
    std::string out;
    render(out, node);
    return out;
}

/// The line of an update: `key = value`, or `key.zone = value`.
void render_update(std::string& out, const Update& u) {
    // Key and zone are quoted separately, with the dot between them left bare, so a zone name that
    // needs quotes still reads as a key under `key`. A level of 128 for the logo gives
    // "brightness.logo = 128".
    render_key(out, u.key);
    if (!u.zone.empty()) {
        out += '.';
        render_key(out, u.zone);
    }
    out += " = ";
    render(out, u.value());
    out += '\n';
}

/// The key of `table` that names the same zone of this model as `zone`, or nullptr.
const toml::key* same_zone(const toml::table& table, std::string_view zone,
                           const hid::DeviceSpec& spec) {
    // Both names are resolved on the model and the resulting zones compared, so two spellings of
    // one zone count as equal. A name that resolves to nothing matches nothing.
    auto wanted = resolve_zone(spec, zone);
    for (auto&& [key, value] : table) {
        auto named = resolve_zone(spec, key.str());
        if (named && wanted && *named == *wanted) return &key;
    }
    return nullptr;
}

void assign(toml::table& table, std::string_view key, const toml::node& value) {
    // The visit recovers the concrete type of the node, which insert_or_assign needs to store a
    // value of the right kind.
    value.visit([&](const auto& v) { table.insert_or_assign(key, v); });
}

/// The entry as it must read after the updates.
void put(toml::table& entry, const Update& u, const hid::DeviceSpec& spec) {
    // An update without a zone replaces the complete value, so zones that the update does not
    // mention disappear. With a zone, the other zones of the table are kept.
    if (u.zone.empty()) return assign(entry, u.key, u.value());
    auto* zones = entry.get_as<toml::table>(u.key);
    if (zones == nullptr) {
        // The new table is not marked inline, so a rewritten entry shows it as dotted keys, just
        // like the line that `render_update` makes for the same update.
        entry.insert_or_assign(u.key, toml::table{});
        zones = entry.get_as<toml::table>(u.key);
    }
    // A zone the user already named keeps the user's spelling of its name.
    const toml::key* old = same_zone(*zones, u.zone, spec);
    const std::string key(old != nullptr ? old->str() : u.zone);
    assign(*zones, key, u.value());
}

/// Byte offsets of toml++'s line and column positions (columns count code points).
class Positions {
  public:
    // Notes where each line begins: "ab\ncd" gives 0 and 3. A final newline adds one more start at
    // the end of the text.
    explicit Positions(std::string_view text) : text_(text) {
        starts_.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') starts_.push_back(i + 1);
        }
    }
    std::size_t line_start(toml::source_index line) const {
        return line == 0 ? 0 : line - 1 < starts_.size() ? starts_[line - 1] : text_.size();
    }
    std::size_t offset(toml::source_position p) const {
        std::size_t at = line_start(p.line);
        // Column 1 is the start of the line, so column n needs n - 1 steps. Each step moves over
        // one code point.
        for (toml::source_index col = 1; col < p.column && at < text_.size(); ++col) {
            ++at;
            // UTF-8 continuation bytes have the form 10xxxxxx. Skipping them takes a two-byte
            // letter in one step; counting bytes would place the edit too early on a line with
            // such letters before the value.
            while (at < text_.size() && (static_cast<unsigned char>(text_[at]) & 0xc0) == 0x80) {
                ++at;
            }
        }
        return at;
    }
    // Tells [mouse.effect] from a dotted key: the parsed tables look alike, but the line of a
    // header begins with a bracket after optional blanks.
    bool header_at(toml::source_index line) const {
        const std::size_t at = line_start(line);
        const std::size_t first = text_.find_first_not_of(" \t", at);
        return first != std::string_view::npos && text_[first] == '[';
    }

  private:
    // A view, so the text must outlive this object and stay unchanged. `edit_in_place` therefore
    // makes its changes in a copy.
    std::string_view text_;
    std::vector<std::size_t> starts_;
};

/// The last line that holds a value of the entry's own part, before any [mouse.x] header.
toml::source_index last_value_line(const toml::node& node, const Positions& pos,
                                   toml::source_index bound) {
    // Stays 0 when the entry has no value of its own; the caller then falls back to the header
    // line.
    toml::source_index last = 0;
    if (const auto* t = node.as_table(); t != nullptr && !t->is_inline()) {
        for (auto&& [key, value] : *t) {
            // Values from `bound` on lie at or after the next [[mouse]] header and must not pull
            // the insertion point there.
            if (value.source().begin.line >= bound) continue;
            if (const auto* sub = value.as_table();
                sub != nullptr && !sub->is_inline() && pos.header_at(value.source().begin.line)) {
                // A line added after such a header would belong to the sub-table and not to the
                // entry, so its values do not count.
                continue;
            }
            last = std::max(last, last_value_line(value, pos, bound));
        }
        return last;
    }
    // The end and not the beginning, so that a new line goes below an array written over several
    // lines and not into it.
    return node.source().end.line;
}

/// The file with the entry's values replaced in place, so that everything around them
/// (comments, blank lines, the order of keys, other entries) stays as the user wrote it.
/// Nothing when the entry is laid out in a way this cannot follow.
std::optional<std::string> edit_in_place(const Profile& profile, const Entry& entry,
                                         const toml::table& expected_entry,
                                         const std::vector<Update>& updates,
                                         const hid::DeviceSpec& spec) {
    // Offsets below refer to the text as it was read. The edits are first collected and then
    // applied together, so no offset is taken from a half-changed text.
    const Positions pos(profile.text);
    struct Replace {
        std::size_t from, to;
        std::string with;
    };
    std::vector<Replace> replaces;
    // New lines are gathered in one string and inserted in one place, in the order of the updates.
    std::string added;
    auto replace = [&](const toml::node& old, const toml::node& now) {
        replaces.push_back(
            {pos.offset(old.source().begin), pos.offset(old.source().end), rendered(now)});
    };
    auto add = [&](const Update& u) { render_update(added, u); };
    // Each update becomes a replacement of an existing value or a new line. A layout that allows
    // neither gives up the whole edit, and `write` then writes the file anew.
    for (const Update& u : updates) {
        const toml::node* old = entry.table->get(u.key);
        if (old == nullptr) {
            add(u);
            continue;
        }
        const auto* zones = old->as_table();
        // An inline table of zones is rewritten as one value. It is taken from the expected entry,
        // where the new zone is already merged with the others, so those are not lost.
        if (u.zone.empty() || (zones != nullptr && zones->is_inline())) {
            // A table spread over dotted keys or under its own header has no single stretch of
            // text that could be replaced by the new value.
            if (zones != nullptr && !zones->is_inline()) return std::nullopt;
            replace(*old, *expected_entry.get(u.key));
            continue;
        }
        if (zones == nullptr) return std::nullopt;
        const toml::key* key = same_zone(*zones, u.zone, spec);
        if (key == nullptr) {
            // The table is there but not this zone, so the zone gets a dotted line of its own
            // among the entry's values.
            add(u);
            continue;
        }
        const toml::node& value = *zones->get(key->str());
        // The same limit one level down: effect.logo.kind and effect.logo.colors on separate lines
        // are not one value that can be swapped.
        if (const auto* t = value.as_table(); t != nullptr && !t->is_inline()) return std::nullopt;
        replace(value, *expected_entry.get_as<toml::table>(u.key)->get(key->str()));
    }

    std::string text = profile.text;
    if (!added.empty()) {
        const auto* mice = profile.root.get_as<toml::array>("mouse");
        // Stands for no bound, as when the entry is the last one in the file.
        toml::source_index bound = UINT32_MAX;
        if (entry.index + 1 < mice->size()) {
            bound = mice->get(entry.index + 1)->source().begin.line;
        }
        const toml::source_index header = entry.table->source().begin.line;
        // An entry with values gets the new lines below the last of them; one without gets them
        // right below its header.
        const toml::source_index last = std::max(header, last_value_line(*entry.table, pos, bound));
        std::size_t insert_at = pos.line_start(last + 1);
        if (insert_at > text.size() || last + 1 > UINT32_MAX - 1) insert_at = text.size();
        // Without a final newline the added line would be glued to the last value. The newline
        // goes to the very end, so the offsets already collected stay right.
        if (insert_at == text.size() && !text.empty() && text.back() != '\n') {
            text += '\n';
            insert_at = text.size();
        }
        replaces.push_back({insert_at, insert_at, added});
    }
    // Works from the end of the text to its beginning: a replacement at offset 40 that changes the
    // length does not move the one at offset 10. In the other order each change would shift the
    // offsets that follow.
    std::sort(replaces.begin(), replaces.end(),
              [](const Replace& a, const Replace& b) { return a.from > b.from; });
    for (const Replace& r : replaces) text.replace(r.from, r.to - r.from, r.with);
    return text;
}

std::string new_entry(const Profile& profile, const hid::DeviceSpec& spec,
                      const std::vector<Update>& updates) {
    // Appends to the text as it stands, so existing entries keep their layout. A blank line sets
    // the new entry apart; an empty file starts with the entry itself.
    std::string text = profile.text;
    if (!text.empty() && text.back() != '\n') text += '\n';
    if (!text.empty()) text += '\n';
    text += "[[mouse]]\nids = [";
    quote(text, id_text(spec));
    const std::string_view family = hid::mouse_name(spec.name);
    // Adds the other catalogue rows with the same mouse name, so that one entry serves a mouse
    // under its different ids, for instance by cable and by dongle.
    for (const hid::DeviceSpec& other : hid::catalogue()) {
        // The model itself was written first and is recognised by its address, so `spec` has to be
        // a catalogue row, or its id would appear twice.
        if (&other != &spec && hid::mouse_name(other.name) == family) {
            text += ", ";
            quote(text, id_text(other));
        }
    }
    text += "]\n";
    for (const Update& u : updates) render_update(text, u);
    return text;
}

/// `key = value` lines of one key of an entry; a table that is not written inline becomes
/// dotted keys (effect.logo = ...).
void render_lines(std::string& out, const std::string& key, const toml::node& value) {
    // Recurses until it meets a plain or inline value: a table for effect.logo spread over keys
    // comes out as "effect.logo.kind = ..." and so on, one line for each value.
    if (const auto* t = value.as_table(); t != nullptr && !t->is_inline()) {
        for (auto&& [sub, v] : *t) {
            // `key` is already in its written form and is not quoted again; only the part added
            // here goes through `render_key`.
            std::string dotted = key + '.';
            render_key(dotted, sub.str());
            render_lines(out, dotted, v);
        }
        return;
    }
    out += key;
    out += " = ";
    render(out, value);
    out += '\n';
}

/// The whole profile written anew, without the TOML library's writer (whose streams would
/// weigh on the start-up of every command): ids and serial first, then the settings in
/// apply's order. Comments are lost.
std::string rendered_profile(const toml::table& root) {
    std::string out;
    const auto* mice = root.get_as<toml::array>("mouse");
    for (std::size_t i = 0; mice != nullptr && i < mice->size(); ++i) {
        const auto* entry = mice->get_as<toml::table>(i);
        if (entry == nullptr) continue;
        out += i == 0 ? "[[mouse]]\n" : "\n[[mouse]]\n";
        // These two names and the rows make up the whole entry, because `check_entry` lets no
        // other key through. A key allowed there but absent here would be lost in the rewrite.
        std::vector<std::string_view> keys = {"ids", "serial"};
        for (const Row& row : ROWS) keys.push_back(row.key);
        for (std::string_view k : keys) {
            if (const toml::node* v = entry->get(k)) render_lines(out, std::string(k), *v);
        }
    }
    return out;
}

/// Whether `text` reads back as `expected`.
bool reads_as(const std::string& text, const toml::table& expected) {
    // Table equality looks at keys and values and not at comments, order or positions, so it
    // accepts a text that differs from a full rewrite in layout alone.
    auto parsed = toml::parse(std::string_view(text));
    return parsed && parsed.table() == expected;
}

/// Creates the directories above the profile, as private as the rest of the user's settings.
CommandResult make_parents(const std::string& path) {
    // The search starts at 1 so that the leading slash of an absolute path does not yield an empty
    // name. For "/a/b/profile.toml" it tries "/a" and then "/a/b"; the last part is the file and
    // is not made.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        // Directories that are already there answer EEXIST, the usual case for the upper ones, and
        // keep their permissions.
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            return CommandError::wrap_os(fmt::format("create {}", dir), errno);
        }
    }
    return {};
}

/// Writes the updated profile. A link (a profile kept with the user's other dotfiles, say) is
/// followed: the file it points to is replaced, and the link stays.
CommandResult write(const Location& where, const Profile& profile, const Entry* entry,
                    const hid::DeviceSpec& spec, const std::vector<Update>& updates) {
    std::string text;
    if (entry == nullptr) {
        text = new_entry(profile, spec, updates);
    } else {
        // A copy of the parsed file that receives the updates. It is the measure for the edited
        // text and the source for a full rewrite.
        toml::table expected = profile.root;
        auto* mice = expected.get_as<toml::array>("mouse");
        // `entry` points into the original tree, so the matching table of the copy is found by its
        // index.
        auto* expected_entry = mice->get_as<toml::table>(entry->index);
        for (const Update& u : updates) put(*expected_entry, u, spec);
        auto edited = edit_in_place(profile, *entry, *expected_entry, updates, spec);
        // The edit works on positions in the text, so its outcome is parsed and compared before it
        // is used. A duplicate key or a line that landed in the wrong table shows up here and
        // leads to the rewrite.
        if (edited && reads_as(*edited, expected)) {
            text = std::move(*edited);
        } else {
            text = rendered_profile(expected);
            // Goes to stderr, so that JSON on stdout stays parseable.
            fmt::print(stderr, "Warning: {}: the layout of the file could not be kept\n",
                       where.path);
        }
    }
    std::string target = where.path;
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it. When the file does not exist yet
    // the call fails and the other branch makes the directories.
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        // Fails for a link whose target is missing; that is reported, and the link is not replaced
        // by a file.
        if (::realpath(target.c_str(), resolved) == nullptr) {
            return CommandError::wrap_os(fmt::format("resolve {}", target), errno);
        }
        target = resolved;
    } else if (auto made = make_parents(target); !made) {
        return made;
    }
    return replace_file(target, text);
}

// ---- what --save records --------------------------------------------------------------------

toml::array colors_of(const hid::Effect& effect) {
    toml::array colors;
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            // Two colours in the order in which `effect_args` reads them back: `color`, then
            // `color2`. Effects with a single `color` take the general branch, and the rest give
            // an empty array.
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

/// The update that records what `command` wrote; nothing for a command that wrote nothing.
std::optional<Update> recorded(const CliCommand& command, std::string_view zone) {
    return std::visit(
        [&](const auto& args) -> std::optional<Update> {
            using A = std::decay_t<decltype(args)>;
            // A command without a value has merely read the setting. It falls through to the end
            // of the chain and records nothing.
            if constexpr (std::is_same_v<A, DpiArgs>) {
                if (args.dpi) return update("dpi", "", static_cast<std::int64_t>(*args.dpi));
            } else if constexpr (std::is_same_v<A, PollArgs>) {
                if (args.hz) return update("poll", "", static_cast<std::int64_t>(*args.hz));
            } else if constexpr (std::is_same_v<A, IdleArgs>) {
                if (args.seconds) {
                    return update("idle", "", static_cast<std::int64_t>(*args.seconds));
                }
            } else if constexpr (std::is_same_v<A, ThresholdArgs>) {
                if (args.percent) {
                    return update("threshold", "", static_cast<std::int64_t>(*args.percent));
                }
            } else if constexpr (std::is_same_v<A, StagesArgs>) {
                if (args.active) {
                    std::vector<hid::DpiStage> stages;
                    for (const auto& text : args.stages) {
                        if (auto s = parse_stage(text)) stages.push_back(*s);
                    }
                    return update("stages", "", stages_table(*args.active, stages));
                }
            } else if constexpr (std::is_same_v<A, BrightnessArgs>) {
                if (args.value) {
                    // Recorded for the one zone, so the levels of other zones in the entry
                    // survive.
                    return update("brightness", lower(zone),
                                  static_cast<std::int64_t>(*args.value));
                }
            } else if constexpr (std::is_same_v<A, ScrollArgs>) {
                if (args.setting) {
                    // The reverse of the cast in `plan_scroll`; both rely on SCROLL_KEYS following
                    // the enum.
                    const auto k = static_cast<std::size_t>(*args.setting);
                    std::string key(SCROLL_KEYS[k]);
                    if (*args.setting == hid::ScrollSetting::Mode) {
                        // The name of the scroll key travels in the zone field, so the result
                        // reads `scroll.mode = ...` and the other scroll keys of the entry are
                        // kept.
                        return update("scroll", key,
                                      std::string(grammar::scroll_words(*args.setting)[args.on]));
                    }
                    return update("scroll", key, args.on);
                }
            } else if constexpr (std::is_same_v<A, EffectArgs>) {
                // The effect is built again from the arguments so that the file gets the parsed
                // colours in the form of `hex`, however they were typed.
                auto effect = build_effect(args);
                if (!effect) return std::nullopt;
                toml::table t;
                t.insert_or_assign("kind", std::string(grammar::effect_name(args.kind)));
                // Left out for kinds without colours, which `effect_args` accepts as a count of 0.
                if (auto colors = colors_of(*effect); !colors.empty()) {
                    t.insert_or_assign("colors", std::move(colors));
                }
                // Written for this kind alone, since `effect_args` refuses a speed on the others
                // and the file would not pass its next check.
                if (args.kind == EffectKind::Reactive) {
                    t.insert_or_assign("speed", static_cast<std::int64_t>(args.speed));
                }
                if (args.kind == EffectKind::Wave) {
                    t.insert_or_assign("direction", static_cast<std::int64_t>(args.direction));
                }
                t.is_inline(true);
                return update("effect", lower(zone), std::move(t));
            }
            return std::nullopt;
        },
        command);
}

// ---- output ---------------------------------------------------------------------------------

CommandResult nothing_to_apply(Output& output) {
    // Having nothing to do is a success. The JSON keeps the key "apply" with an empty list, so a
    // reader needs no special case.
    if (output.json)
        return output.emit(R"({"apply":[]})"
                           "\n");
    fmt::print("Nothing to apply\n");
    return {};
}

}  // namespace

// A path from the option wins over XDG_CONFIG_HOME, and that one over HOME. The flag in the result
// records whether the user named the file, because a missing default file is no error for `apply`.
hid::Result<Location, CommandError> locate(const std::optional<std::string>& option) {
    if (option) {
        if (option->empty()) return CommandError::plain("the profile path is empty");
        return Location{*option, true};
    }
    // Only absolute directories count, as the base-directory convention says.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty or relative value counts as not set, and the search goes on with HOME.
    if (config != nullptr && config[0] == '/') {
        return Location{fmt::format("{}/orlix/profile.toml", config), false};
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        return CommandError::plain(
            "cannot tell where the profile is: neither XDG_CONFIG_HOME nor HOME is set; "
            "name it with --profile");
    }
    return Location{fmt::format("{}/.config/orlix/profile.toml", home), false};
}

// The file is read and checked in full before a mouse is looked for or opened, so a mistake in the
// last entry stops the run before the first setting is sent. After that a failure on one mouse or
// setting is counted and the others go on.
CommandResult run_apply(const CommandContext& context, const ApplyArgs& args) {
    auto where = locate(context.profile);
    if (!where) return std::move(where).error();
    auto profile = load(*where);
    if (!profile) return std::move(profile).error();
    if (!(*profile)->exists && where->named) {
        return CommandError::wrap_os(fmt::format("read {}", where->path), ENOENT);
    }
    const Profile& p = **profile;
    if (p.entries.empty()) return nothing_to_apply(context.output);

    std::optional<std::string> node;
    // Takes a short name as well: "hidraw3" becomes "/dev/hidraw3", the form that is compared with
    // the listed paths.
    if (args.node) node = args.node->starts_with('/') ? *args.node : "/dev/" + *args.node;

    // Filled along the way in JSON mode, while text mode prints each line at once. The outer
    // object and array are closed after the loop over the mice.
    json::Writer doc;
    doc.begin_object().key("apply").begin_array();
    std::size_t mice = 0;
    std::size_t failed = 0;
    std::size_t total = 0;
    for (const hid::SupportedDevice& found : hid::list_supported(context.hid)) {
        const hid::DeviceSpec& spec = *found.spec;
        // The filters come before the mouse is opened, so devices that were not asked for are left
        // alone.
        if (node && found.path != *node) continue;
        if (context.target &&
            (context.target->vid != spec.vid || context.target->pid != spec.pid)) {
            continue;
        }
        bool named = false;
        for (const Entry& e : p.entries) named = named || names(e, spec);
        // No entry lists this model, whatever its serial, so there is no reason to open it.
        if (!named) continue;

        auto device = hid::open_supported(found);
        const Entry* entry = nullptr;
        // Stays null when the mouse could not be opened. Its serial is then unknown, so it cannot
        // be ruled out and is reported as a failure further down.
        if (device) entry = entry_for(p, spec, serial_if_needed(p, *device));
        if (device && entry == nullptr) continue;  // its entries are for other serial numbers
        ++mice;
        if (context.output.json) {
            doc.begin_object().key("name").string(spec.name).key("id").string(id_text(spec));
            doc.key("node").string(found.path).key("settings").begin_array();
        } else {
            fmt::print("{} on {}\n", spec.name, found.path);
        }
        if (!device) {
            // A mouse that does not open counts as one failed setting out of one, whatever its
            // entry holds, so the run ends in an error.
            ++failed;
            ++total;
            const std::string why = CommandError::from(device.error()).message;
            if (context.output.json) {
                doc.begin_object().key("key").string("open").key("result").string("failed");
                // Closes the record of the failure, the list of settings and the object of the
                // mouse, since `continue` skips the closing at the end of the loop.
                doc.key("error").string(why).end_object().end_array().end_object();
            } else {
                fmt::print("  open: failed: {}\n", why);
            }
            continue;
        }
        for (const Row& row : ROWS) {
            const toml::node* value = entry->table->get(row.key);
            if (value == nullptr) continue;
            Steps steps;
            // A skipped value enters neither `total` nor `failed`: an entry shared by two models
            // does not fail because one of them lacks a rate that the other has.
            if (auto planned = row.plan(*value, spec, steps); !planned) {
                // Another model of the entry takes the value; this one does not.
                if (context.output.json) {
                    doc.begin_object().key("key").string(row.key).key("result").string("skipped");
                    doc.key("error").string(planned.error().what).end_object();
                } else {
                    fmt::print("  {}: skipped: {}\n", row.key, planned.error().what);
                }
                continue;
            }
            for (const Step& step : steps) {
                // Counts steps and not keys of the file: a brightness table with two zones adds
                // two.
                ++total;
                auto sent =
                    hid::transact_each(*device, {step.requests.begin(), step.requests.end()});
                // The loop goes on after a failure, so one refused setting does not keep the later
                // ones from being sent.
                if (!sent) ++failed;
                if (context.output.json) {
                    doc.begin_object().key("key").string(step.key).key("value").string(step.value);
                    doc.key("result").string(sent ? "applied" : "failed");
                    if (!sent) doc.key("error").string(CommandError::from(sent.error()).message);
                    doc.end_object();
                } else if (sent) {
                    fmt::print("  {}: {}\n", step.key, step.value);
                } else {
                    fmt::print("  {}: failed: {}\n", step.key,
                               CommandError::from(sent.error()).message);
                }
            }
        }
        if (context.output.json) doc.end_array().end_object();
    }
    // Mice may have been found, but none with an entry of its own. The document begun above is
    // dropped in favour of the empty one.
    if (mice == 0) return nothing_to_apply(context.output);
    doc.end_array().end_object();
    // Stored before the failures are looked at, so the details of each setting are available even
    // when the command returns an error.
    if (context.output.json) context.output.document = std::move(doc).finish();
    if (failed != 0) {
        return CommandError::plain(
            fmt::format("{} of {} settings could not be applied", failed, total));
    }
    return {};
}

// Loads the profile before it opens the mouse: a file that does not pass the check stops the
// command before anything is read or written. A missing file is fine here, even a named one,
// because `write` creates it.
CommandResult run_save(const CommandContext& context, const SaveArgs& args) {
    auto where = locate(context.profile);
    if (!where) return std::move(where).error();
    auto profile = load(*where);
    if (!profile) return std::move(profile).error();
    const Profile& p = **profile;

    auto device = open_step(context);
    if (!device) return std::move(device).error();
    const hid::DeviceSpec& spec = device->spec();

    std::optional<std::string> serial;
    // When the serial is asked for, failing to read it is an error, because the entry would
    // otherwise be stored for any mouse of the model. Without the option the same failure just
    // means a search without a serial.
    if (args.serial) {
        auto read = hid::get_serial(*device);
        if (!read) {
            return CommandError::wrap("cannot read the mouse's serial number",
                                      CommandError::from(read.error()));
        }
        serial = std::move(*read);
    } else {
        serial = serial_if_needed(p, *device);
    }

    // Holds what the mouse reported, under the same keys as an entry, so that the plan functions
    // can judge it like values from a file.
    toml::table fresh;
    std::vector<Update> updates;
    std::vector<std::string> left_out;
    for (const Row& row : ROWS) {
        if (row.read == nullptr) continue;
        // A model without the setting has nothing to save.
        if (!row.held(spec)) continue;
        if (auto read = row.read(*device, row.key, fresh); !read) {
            // A setting that cannot be read is noted and passed over; the rest are still saved.
            left_out.emplace_back(row.key);
            fmt::print(stderr, "Warning: {} not saved: {}\n", row.key,
                       CommandError::from(read.error()).message);
            continue;
        }
        // What the mouse reported goes in only if the model would take it back.
        Steps steps;
        // The same check that the next `load` will make. A value stored without it could make the
        // whole file unreadable to later commands.
        if (auto taken = row.plan(*fresh.get(row.key), spec, steps); !taken) {
            left_out.emplace_back(row.key);
            fmt::print(stderr,
                       "Warning: {} not saved: the mouse reported {}, which {} does not take\n",
                       row.key, rendered(*fresh.get(row.key)), spec.name);
            continue;
        }
        updates.push_back(update(std::string(row.key), "", *fresh.get(row.key)));
    }
    // Tested before the serial joins the list, so a serial alone does not count as something to
    // save.
    if (updates.empty()) return CommandError::plain("no setting could be read from the mouse");
    // Put in front so that in a new entry the serial comes right after the ids.
    if (args.serial) updates.insert(updates.begin(), update("serial", "", *serial));

    const Entry* entry = entry_for(p, spec, serial);
    if (auto written = write(*where, p, entry, spec, updates); !written) return written;

    std::string keys;
    // Lists the serial too when it was asked for, as it is one of the updates.
    for (const Update& u : updates) keys += fmt::format("{}{}", keys.empty() ? "" : ", ", u.key);
    if (context.output.json) {
        json::Writer w;
        w.begin_object().key("save").begin_object().key("path").string(where->path);
        w.key("name").string(spec.name).key("id").string(id_text(spec)).key("saved").begin_array();
        for (const Update& u : updates) w.string(u.key);
        w.end_array().key("not_saved").begin_array();
        for (const std::string& k : left_out) w.string(k);
        w.end_array().end_object().end_object();
        return context.output.emit(std::move(w).finish());
    }
    fmt::print("Saved {} of {} to {}\n", keys, spec.name, where->path);
    return {};
}

// Tells from the arguments alone whether a command sets something that a profile can hold. It has
// to follow the branches of `recorded`: a command type added there needs its line here as well.
bool recordable(const CliCommand& command) {
    return std::visit(
        [](const auto& args) {
            using A = std::decay_t<decltype(args)>;
            if constexpr (std::is_same_v<A, DpiArgs>) return args.dpi.has_value();
            if constexpr (std::is_same_v<A, PollArgs>) return args.hz.has_value();
            if constexpr (std::is_same_v<A, IdleArgs>) return args.seconds.has_value();
            if constexpr (std::is_same_v<A, ThresholdArgs>) return args.percent.has_value();
            if constexpr (std::is_same_v<A, StagesArgs>) return args.active.has_value();
            if constexpr (std::is_same_v<A, BrightnessArgs>) return args.value.has_value();
            if constexpr (std::is_same_v<A, ScrollArgs>) return args.setting.has_value();
            // A custom effect sets a frame and not a zone, so no entry can describe it.
            if constexpr (std::is_same_v<A, EffectArgs>) return args.kind != EffectKind::Custom;
            return false;
        },
        command);
}

namespace {

CommandResult record_change(const CommandContext& context, const hid::DeviceHandle& device,
                            const CliCommand& command, std::string_view zone) {
    auto change = recorded(command, zone);
    // Returns before the profile is located or read, so a command with nothing to record does not
    // fail over a broken file.
    if (!change) return {};
    auto where = locate(context.profile);
    if (!where) return std::move(where).error();
    // Reads and checks the file as it stands now, since the new text is built from this content.
    auto profile = load(*where);
    if (!profile) return std::move(profile).error();
    const Profile& p = **profile;
    const Entry* entry = entry_for(p, device.spec(), serial_if_needed(p, device));
    // Without a matching entry `entry` is null, and `write` appends a new one for the model.
    return write(*where, p, entry, device.spec(), {std::move(*change)});
}

}  // namespace

CommandResult record(const CommandContext& context, const hid::DeviceHandle& device,
                     const CliCommand& command, std::string_view zone) {
    // Without --save this does nothing and succeeds, so it can be called after a command in either
    // case.
    if (!context.save) return {};
    auto recorded = record_change(context, device, command, zone);
    if (!recorded) {
        // The setting is already in effect on the mouse at this point, so the message says which
        // half of the work failed.
        return CommandError::wrap("the mouse took the setting, but the profile was not updated",
                                  std::move(recorded).error());
    }
    return {};
}

}  // namespace orlix::profile
