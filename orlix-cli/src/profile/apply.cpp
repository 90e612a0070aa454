// `apply`: every connected mouse that has an entry gets its settings, in the keys' order.

#include <fmt/format.h>

#include <cerrno>
#include <string>
#include <vector>

#include "file.hpp"
#include "json.hpp"
#include "keys.hpp"
#include "match.hpp"
#include "orlix/hid/transport.hpp"

namespace orlix::profile {

namespace {

enum class Outcome { Applied, Failed, Skipped };

/// What became of one key (or step) on one mouse.
struct Line {
    std::string key;
    std::string value;  ///< as applied (Applied, Failed)
    Outcome outcome;
    std::string error;  ///< why (Failed, Skipped)
};

bool any_sent(const std::vector<Line>& lines) {
    for (const Line& l : lines) {
        if (l.outcome != Outcome::Skipped) return true;
    }
    return false;
}

constexpr std::string_view OUTCOME_NAMES[] = {"applied", "failed", "skipped"};

/// One mouse: its line and one line per key in text, its object in the JSON document.
void report(const Output& output, json::Writer& doc, const hid::DeviceSpec& spec,
            const std::string& node, const std::vector<Line>& lines) {
    if (!output.json) {
        fmt::print("{} on {}\n", spec.name, node);
        for (const Line& l : lines) {
            if (l.outcome == Outcome::Applied) {
                fmt::print("  {}: {}\n", l.key, l.value);
            } else {
                fmt::print("  {}: {}: {}\n", l.key, OUTCOME_NAMES[static_cast<int>(l.outcome)],
                           l.error);
            }
        }
        return;
    }
    doc.begin_object().key("name").string(spec.name).key("id").string(id_text(spec));
    doc.key("node").string(node).key("settings").begin_array();
    for (const Line& l : lines) {
        doc.begin_object().key("key").string(l.key);
        if (l.outcome != Outcome::Skipped && !l.value.empty()) doc.key("value").string(l.value);
        doc.key("result").string(OUTCOME_NAMES[static_cast<int>(l.outcome)]);
        if (l.outcome != Outcome::Applied) doc.key("error").string(l.error);
        doc.end_object();
    }
    doc.end_array().end_object();
}

/// A mouse that did not answer its first request: switched off, asleep or out of range of its
/// receiver. Not a failure: its settings go on when it is back and `apply` runs again.
void report_away(const Output& output, json::Writer& doc, const hid::DeviceSpec& spec,
                 const std::string& node) {
    if (!output.json) {
        fmt::print("{} on {}: away (switched off, asleep or out of range); nothing applied\n",
                   spec.name, node);
        return;
    }
    doc.begin_object().key("name").string(spec.name).key("id").string(id_text(spec));
    doc.key("node").string(node).key("away").boolean(true).key("settings").begin_array();
    doc.end_array().end_object();
}

CommandResult nothing_to_apply(Output& output) {
    if (output.json)
        return output.emit(R"({"apply":[]})"
                           "\n");
    fmt::print("Nothing to apply\n");
    return {};
}

}  // namespace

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
    if (args.node) node = args.node->starts_with('/') ? *args.node : "/dev/" + *args.node;

    json::Writer doc;
    doc.begin_object().key("apply").begin_array();
    std::size_t mice = 0;
    std::size_t failed = 0;
    std::size_t total = 0;
    // Each mouse that could not be opened, with why: busy with another orlix, say.
    std::vector<std::string> unopened;
    for (const hid::SupportedDevice& found : hid::list_supported(context.hid)) {
        const hid::DeviceSpec& spec = *found.spec;
        if (node && found.path != *node) continue;
        if (context.target &&
            (context.target->vid != spec.vid || context.target->pid != spec.pid)) {
            continue;
        }
        bool named = false;
        for (const Entry& e : p.entries) named = named || names(e, spec);
        if (!named) continue;

        auto device = hid::open_supported(found);
        const Entry* entry = nullptr;
        if (device) entry = entry_for(p, spec, serial_if_needed(p, *device));
        if (device && entry == nullptr) continue;  // its entries are for other serial numbers
        ++mice;
        if (!device) {
            ++failed;
            ++total;
            const std::string why = CommandError::from(device.error()).message;
            unopened.push_back(fmt::format("{} on {}: {}", spec.name, found.path, why));
            report(context.output, doc, spec, found.path, {{"open", {}, Outcome::Failed, why}});
            continue;
        }
        // What happened to each key is told once the mouse is done: a mouse that is away says
        // so in one line instead.
        std::vector<Line> lines;
        bool away = false;
        for (const Row& row : ROWS) {
            const toml::node* value = entry->table->get(row.key);
            if (value == nullptr) continue;
            Steps steps;
            if (auto planned = row.plan(*value, spec, steps); !planned) {
                // Another model of the entry takes the value; this one does not.
                lines.push_back({std::string(row.key), {}, Outcome::Skipped, planned.error().what});
                continue;
            }
            for (const Step& step : steps) {
                auto sent =
                    hid::transact_each(*device, {step.requests.begin(), step.requests.end()});
                // Switched off, asleep or out of range before anything reached it: nothing to
                // report per key, and no failure.
                if (!sent && sent.error().kind() == hid::DeviceError::Kind::Away &&
                    !any_sent(lines)) {
                    away = true;
                    break;
                }
                ++total;
                if (!sent) ++failed;
                lines.push_back({step.key, step.value, sent ? Outcome::Applied : Outcome::Failed,
                                 sent ? std::string() : CommandError::from(sent.error()).message});
            }
            if (away) break;
        }
        if (away) {
            report_away(context.output, doc, spec, found.path);
        } else {
            report(context.output, doc, spec, found.path, lines);
        }
    }
    if (mice == 0) return nothing_to_apply(context.output);
    doc.end_array().end_object();
    if (context.output.json) context.output.document = std::move(doc).finish();
    if (failed != 0) {
        // Nothing reached a mouse that could not be opened: the error says why, as the
        // per-key lines (on standard output, or in the document) do for a failed setting.
        CommandError error = CommandError::plain(
            fmt::format("{} of {} settings could not be applied", failed, total));
        error.causes = std::move(unopened);
        return error;
    }
    return {};
}

hid::Result<bool, CommandError> watch_wanted(const CommandContext& context,
                                             const std::string& node) {
    auto where = locate(context.profile);
    if (!where) return std::move(where).error();
    auto profile = load(*where);
    if (!profile) return std::move(profile).error();
    const Profile& p = **profile;
    for (const hid::SupportedDevice& found : hid::list_supported(context.hid)) {
        if (found.path != node) continue;
        bool any = false;
        for (const Entry& e : p.entries) any = any || (e.watch && names(e, *found.spec));
        if (!any) return false;  // nothing to ask the mouse
        // The serial, when entries tell this model's mice apart by it; a mouse that cannot be
        // asked (asleep behind its receiver) gets the entry for any serial, as apply does.
        std::optional<std::string> serial;
        if (auto device = hid::open_supported(found)) serial = serial_if_needed(p, *device);
        const Entry* entry = entry_for(p, *found.spec, serial);
        return entry != nullptr && entry->watch;
    }
    return false;
}

}  // namespace orlix::profile
