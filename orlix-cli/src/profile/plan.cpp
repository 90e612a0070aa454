// The value of each key of an entry, checked and turned into the requests that set it.

#include "plan.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <variant>

#include "grammar.hpp"
#include "lighting.hpp"
#include "sent_text.hpp"
#include "values.hpp"

namespace orlix::profile {

namespace {

// ---- reading values -------------------------------------------------------------------------

Checked<std::uint64_t> whole(const toml::node& node, std::string_view name, std::uint64_t max) {
    // as_integer gives null for any other type, so 800.0 and "800" are refused here too, and the
    // null test must come before the value is read. The bound is what lets callers narrow the
    // result: with max 65535, 70000 stops here instead of becoming 4464 in a uint16_t.
    const auto* n = node.as_integer();
    if (n == nullptr || n->get() < 0 || static_cast<std::uint64_t>(n->get()) > max) {
        return at(node, fmt::format("{} must be a whole number from 0 to {}", name, max));
    }
    return static_cast<std::uint64_t>(n->get());
}

/// A number for both axes, [X, Y], or a text as the stages command takes it ("800x1600").
Checked<hid::Dpi> dpi_value(const toml::node& node, std::string_view name) {
    // The three accepted forms are told apart by the node's type. A plain number counts for both
    // axes, so 800 becomes {800, 800}.
    if (node.is_integer()) {
        auto both = whole(node, name, 65535);
        if (!both) return std::move(both).error();
        const auto v = static_cast<std::uint16_t>(*both);
        return hid::Dpi{v, v};
    }
    // An array of another length, such as [800], falls through to the last message, which names
    // all the forms. Inside a pair, a bad number is reported at its own element rather than at the
    // array.
    if (const auto* pair = node.as_array(); pair != nullptr && pair->size() == 2) {
        auto x = whole(*pair->get(0), name, 65535);
        if (!x) return std::move(x).error();
        auto y = whole(*pair->get(1), name, 65535);
        if (!y) return std::move(y).error();
        return hid::Dpi{static_cast<std::uint16_t>(*x), static_cast<std::uint16_t>(*y)};
    }
    // The text form has its own parser. Only its message is kept, with the name put in front and
    // the node's position added.
    if (const auto* text = node.as_string()) {
        auto stage = parse_stage(text->get());
        if (!stage) return at(node, fmt::format("{}: {}", name, stage.error().message));
        return *stage;
    }
    return at(node, fmt::format("{} must be a number, [X, Y] or \"XxY\"", name));
}

// Equal axes fold into one number: {800, 800} gives "800", while {800, 1600} gives "800x1600".
std::string dpi_text(hid::Dpi d) {
    return d.x == d.y ? fmt::format("{}", d.x) : fmt::format("{}x{}", d.x, d.y);
}

// Stops at the first key that is not in `known`, compared exactly, so a misspelt optional key is
// an error rather than a setting silently ignored. The prefix serves the message alone: with
// "stages." a stray key foo is reported as stages.foo.
Done only_keys(const toml::table& table, std::initializer_list<std::string_view> known,
               std::string_view prefix) {
    for (auto&& [key, value] : table) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || key.str() == k;
        if (!ok) return at(key, fmt::format("unknown key {}{}", prefix, shown(key.str())));
    }
    return {};
}

// A Step holds a RequestList, so a setting that needs a single request is wrapped here. The count
// has to be set along with the item, since it tells how many items are in use.
hid::RequestList one(const hid::Report& request) {
    hid::RequestList list;
    list.items[0] = request;
    list.count = 1;
    return list;
}

// Used when the value was well formed but the model's request builder turned it down. The message
// joins the key, the device error and the model's name, placed at the value in the file.
Problem refused(const toml::node& node, std::string_view key, const hid::DeviceSpec& spec,
                const hid::DeviceError& error) {
    return at(node, fmt::format("{}: {} ({})", key, error.display(), spec.name));
}

}  // namespace

// The pattern the planners follow: read the value, let the protocol call judge it for this model,
// and add the step only when both succeeded. The bound 65535 is merely what fits the uint16_t
// argument; which rates the model takes is for the call to decide.
Done plan_poll(const toml::node& node, const hid::DeviceSpec& spec, Steps& out) {
    auto hz = whole(node, "poll", 65535);
    if (!hz) return std::move(hz).error();
    auto requests = hid::set_polling_rate_requests(spec, static_cast<std::uint16_t>(*hz));
    if (!requests) return refused(node, "poll", spec, requests.error());
    // The protocol call already returns a whole list here, so it goes into the step without one().
    out.push_back({"poll", fmt::format("{} Hz", *hz), *requests});
    return {};
}

// Accepts every form dpi_value knows, then shows the result through dpi_text, so 800 and [800,
// 800] lead to the same step text.
Done plan_dpi(const toml::node& node, const hid::DeviceSpec& spec, Steps& out) {
    auto dpi = dpi_value(node, "dpi");
    if (!dpi) return std::move(dpi).error();
    auto request = hid::set_dpi_request(spec, *dpi);
    if (!request) return refused(node, "dpi", spec, request.error());
    out.push_back({"dpi", dpi_text(*dpi), one(*request)});
    return {};
}

Done plan_stages(const toml::node& node, const hid::DeviceSpec& spec, Steps& out) {
    const auto* table = node.as_table();
    if (table == nullptr) return at(node, "stages must be a table: { active = N, list = [...] }");
    // Unknown keys are looked for before missing ones, so a misspelt "activ" is named itself
    // instead of being reported as a missing active.
    if (auto known = only_keys(*table, {"active", "list"}, "stages."); !known) return known;
    const toml::node* active = table->get("active");
    const toml::node* list = table->get("list");
    if (active == nullptr || list == nullptr) return at(node, "stages needs active and list");
    // This checks only that the number fits a byte. It is not compared with the list here; number
    // and list go together to set_dpi_stages_request.
    auto number = whole(*active, "stages.active", 255);
    if (!number) return std::move(number).error();
    const auto* items = list->as_array();
    if (items == nullptr) return at(*list, "stages.list must be an array of stages");
    std::vector<hid::DpiStage> stages;
    // The text for the step. Within this function the variable hides the shown() function that
    // other code in this namespace calls.
    std::string shown;
    for (const toml::node& item : *items) {
        auto stage = dpi_value(item, "a stage");
        if (!stage) return std::move(stage).error();
        stages.push_back(*stage);
        // Both axes are written out even when equal, unlike in dpi_text: the stages 800 and [1600,
        // 800] become "800x800 1600x800". The separator depends on the text being empty, which is
        // true only before the first stage.
        shown += fmt::format("{}{}x{}", shown.empty() ? "" : " ", stage->x, stage->y);
    }
    const auto n = static_cast<std::uint8_t>(*number);
    auto request = hid::set_dpi_stages_request(spec, n, stages);
    if (!request) return refused(node, "stages", spec, request.error());
    out.push_back({"stages", fmt::format("{}, active {}", shown, n), one(*request)});
    return {};
}

// The value is a count of seconds, so 300 is shown as "300 s". The bound again only protects the
// cast to uint16_t.
Done plan_idle(const toml::node& node, const hid::DeviceSpec& spec, Steps& out) {
    auto seconds = whole(node, "idle", 65535);
    if (!seconds) return std::move(seconds).error();
    auto request = hid::set_idle_timeout_request(spec, static_cast<std::uint16_t>(*seconds));
    if (!request) return refused(node, "idle", spec, request.error());
    out.push_back({"idle", fmt::format("{} s", *seconds), one(*request)});
    return {};
}

// The number must fit the one byte the request takes. What is shown comes from threshold_text, not
// from the raw number.
Done plan_threshold(const toml::node& node, const hid::DeviceSpec& spec, Steps& out) {
    auto percent = whole(node, "threshold", 255);
    if (!percent) return std::move(percent).error();
    auto request =
        hid::set_low_battery_threshold_request(spec, static_cast<std::uint8_t>(*percent));
    if (!request) return refused(node, "threshold", spec, request.error());
    out.push_back(
        {"threshold", threshold_text(static_cast<std::uint8_t>(*percent)), one(*request)});
    return {};
}

/// `scroll = { mode = "free", acceleration = true, smart_reel = false }`, any of the three.
Done plan_scroll(const toml::node& node, const hid::DeviceSpec& spec, Steps& out) {
    const auto* table = node.as_table();
    if (table == nullptr) {
        return at(node, "scroll must be a table: { mode = \"free\", acceleration = true }");
    }
    // These names repeat SCROLL_KEYS and must stay in step with it. A key added only here would be
    // accepted and then ignored, and one added only there would be refused as unknown.
    if (auto known = only_keys(*table, {"mode", "acceleration", "smart_reel"}, "scroll."); !known) {
        return known;
    }
    // Walking SCROLL_KEYS instead of the table fixes the order of the steps whatever order the
    // file uses. Absent keys are skipped, so an empty table succeeds and adds no step.
    for (std::size_t k = 0; k < SCROLL_KEYS.size(); ++k) {
        const toml::node* value = table->get(SCROLL_KEYS[k]);
        if (value == nullptr) continue;
        // The position in SCROLL_KEYS is the enum value, so reordering either one alone would send
        // a value to the wrong setting.
        const auto setting = static_cast<hid::ScrollSetting>(k);
        const auto words = grammar::scroll_words(setting);
        const std::string name = fmt::format("scroll.{}", SCROLL_KEYS[k]);
        bool on = false;
        if (setting == hid::ScrollSetting::Mode) {
            const auto* word = value->as_string();
            // A value that is not a text becomes an empty string and so gets the same message as a
            // wrong word. Lowering the text first lets "FREE" pass as "free".
            const std::string given = word != nullptr ? lower(word->get()) : std::string();
            if (given != words[0] && given != words[1]) {
                return at(*value,
                          fmt::format("{} must be \"{}\" or \"{}\"", name, words[0], words[1]));
            }
            // The second word stands for on and the first for off; words[on] below relies on the
            // same order, with false as index 0 and true as 1.
            on = given == words[1];
        } else {
            const auto* flag = value->as_boolean();
            if (flag == nullptr) return at(*value, fmt::format("{} must be true or false", name));
            on = flag->get();
        }
        auto request = hid::set_scroll_request(spec, setting, on);
        if (!request) return refused(*value, name, spec, request.error());
        // Steps are added one key at a time, so when a later key fails the earlier ones remain in
        // `out`. A caller must look at the result before using the steps. The brightness and
        // effect planners behave the same way per zone.
        out.push_back({name, std::string(words[on]), one(*request)});
    }
    return {};
}

namespace {

/// The zone a key of the brightness or effect table names on this model.
Checked<const hid::Zone*> zone_of(const toml::key& key, std::string_view table,
                                  const hid::DeviceSpec& spec) {
    // A zone's name is short and plain: as shown, it is still itself, and anything else still
    // names no zone, while the message quotes it as shown.
    const std::string name = shown(key.str());
    auto zone = resolve_zone(spec, name);
    if (!zone) {
        // The problem is placed at the key, because it is the zone's name that is wrong and not
        // its value.
        return at(key, fmt::format("{}.{}: {} ({})", table, name, zone.error().message, spec.name));
    }
    return *zone;
}

/// The zones of a brightness or effect table with their values, in the model's zone order
/// (the table's own order is that of its keys' bytes, capitals first).
Checked<std::vector<std::pair<const hid::Zone*, const toml::node*>>> zones_of(
    const toml::table& table, std::string_view name, const hid::DeviceSpec& spec) {
    std::vector<std::pair<const hid::Zone*, const toml::node*>> zones;
    for (auto&& [key, value] : table) {
        auto zone = zone_of(key, name, spec);
        if (!zone) return std::move(zone).error();
        // The node's address is kept, not a copy, so the result must not be used after the table
        // is gone.
        zones.emplace_back(*zone, &value);
    }
    // Comparing the pointers gives the model's order because the zones lie one after another in
    // the model's own list. Should two keys resolve to the same zone, both stay, in the table's
    // order.
    std::stable_sort(zones.begin(), zones.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return zones;
}

}  // namespace

Done plan_brightness(const toml::node& node, const hid::DeviceSpec& spec, Steps& out) {
    const auto* table = node.as_table();
    if (table == nullptr) return at(node, "brightness must be a table of zones: { logo = 255 }");
    auto zones = zones_of(*table, "brightness", spec);
    if (!zones) return std::move(zones).error();
    for (const auto& [zone, value_node] : *zones) {
        const toml::node& value = *value_node;
        // The name comes from the model's zone, not from the key as typed, so messages and steps
        // spell a zone one way.
        const std::string name = "brightness." + lower(zone->name);
        auto level = whole(value, name, 255);
        if (!level) return std::move(level).error();
        auto request = hid::set_brightness_request(spec, *zone, static_cast<std::uint8_t>(*level));
        if (!request) return refused(value, name, spec, request.error());
        out.push_back({name, fmt::format("{}", *level), one(*request)});
    }
    return {};
}

namespace {

/// How many colours each effect kind of one zone takes, in EffectKind order. Custom, the last
/// kind, sets a frame rather than a zone and has no place in a zone's entry.
constexpr std::array<std::size_t, 10> COLORS_OF{0, 0, 0, 1, 1, 2, 1, 0, 1, 0};

/// The `effect` command's arguments that an effect table describes.
Checked<EffectArgs> effect_args(const toml::node& node, std::string_view name) {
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
    // A missing kind and a kind that is not a text both give null here. The loop then never runs,
    // and the message listing the kinds follows.
    const auto* kind = table->get_as<std::string>("kind");
    bool found = false;
    // The loop ends as soon as a name matches, which leaves args.kind at the matching kind. Its
    // bound is the size of COLORS_OF, so a kind beyond that table can be neither chosen nor listed
    // in the message.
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
        // Points at the kind when there is a text to point at, else at the whole effect table. The
        // cast gives both branches of the conditional the same type.
        return at(kind != nullptr ? static_cast<const toml::node&>(*kind) : node,
                  fmt::format("{}.kind must be one of {}", name, kinds));
    }
    const std::size_t wanted = COLORS_OF[static_cast<std::size_t>(args.kind)];
    const toml::node* colors = table->get("colors");
    const auto* list = colors != nullptr ? colors->as_array() : nullptr;
    const std::size_t given = list != nullptr ? list->size() : 0;
    // A colors value that is not an array needs its own test: it counts as 0 given, which would
    // pass for a kind that takes none. For such a kind both a missing key and an empty array are
    // fine. The kind at index 5 wants 2, so a single colour is refused.
    if ((colors != nullptr && list == nullptr) || given != wanted) {
        return at(colors != nullptr ? *colors : node,
                  fmt::format("{}: {} takes {} colour{} in colors", name, kind->get(), wanted,
                              wanted == 1 ? "" : "s"));
    }
    for (std::size_t i = 0; i < given; ++i) {
        const auto* text = list->get_as<std::string>(i);
        // COLORS_OF holds no number above 2, so i is 0 or 1 here and the two fields are enough.
        // The text is stored as given; build_effect works on it later.
        if (text == nullptr) return at(*list->get(i), fmt::format("{}: a colour is a text", name));
        (i == 0 ? args.color : args.color2) = text->get();
    }
    if (const toml::node* speed = table->get("speed")) {
        // A speed with another kind is an error, not a value quietly dropped. Without the key,
        // args.speed keeps its default from EffectArgs.
        if (args.kind != EffectKind::Reactive) {
            return at(*speed, fmt::format("{}: only reactive takes a speed", name));
        }
        auto value = whole(*speed, fmt::format("{}.speed", name), 255);
        if (!value) return std::move(value).error();
        args.speed = static_cast<std::uint8_t>(*value);
    }
    if (const toml::node* direction = table->get("direction")) {
        if (args.kind != EffectKind::Wave) {
            return at(*direction, fmt::format("{}: only wave takes a direction", name));
        }
        auto value = whole(*direction, fmt::format("{}.direction", name), 255);
        if (!value) return std::move(value).error();
        args.direction = static_cast<std::uint8_t>(*value);
    }
    return args;
}

/// "static ff0000", "reactive 00ff00 speed 2"
std::string effect_text(const EffectArgs& args, const hid::Effect& effect) {
    std::string text(grammar::effect_name(args.kind));
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            // The order of the branches matters. Reactive also has a color, so it must come before
            // the general color branch or its speed would be lost. A kind that matches no branch
            // is shown by its name alone.
            if constexpr (std::is_same_v<E, hid::effect::BreathDual>) {
                text += fmt::format(" {} {}", hex(e.first), hex(e.second));
            } else if constexpr (std::is_same_v<E, hid::effect::Reactive>) {
                text += fmt::format(" {} speed {}", hex(e.color), speed_text(args.speed));
            } else if constexpr (std::is_same_v<E, hid::effect::Wave>) {
                text += fmt::format(" direction {}", args.direction);
            } else if constexpr (requires { e.color; }) {
                text += fmt::format(" {}", hex(e.color));
            }
        },
        effect);
    return text;
}

}  // namespace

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
        // Each zone passes three gates: effect_args checks the table's shape, build_effect turns
        // the arguments into an effect, and set_effect_requests answers for the model. The step is
        // added after the last one.
        auto effect = build_effect(*args);
        if (!effect) return at(value, fmt::format("{}: {}", name, effect.error().message));
        auto requests = hid::set_effect_requests(spec, *zone, *effect);
        if (!requests) return refused(value, name, spec, requests.error());
        out.push_back({name, effect_text(*args, *effect), *requests});
    }
    return {};
}

}  // namespace orlix::profile
