// `apply`: every connected mouse that has an entry gets its settings, in the keys' order.

#include <fmt/format.h>

#include <cerrno>

#include "file.hpp"
#include "json.hpp"
#include "keys.hpp"
#include "match.hpp"
#include "orlix/hid/transport.hpp"

namespace orlix::profile {

namespace {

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
        if (context.output.json) {
            doc.begin_object().key("name").string(spec.name).key("id").string(id_text(spec));
            doc.key("node").string(found.path).key("settings").begin_array();
        } else {
            fmt::print("{} on {}\n", spec.name, found.path);
        }
        if (!device) {
            ++failed;
            ++total;
            const std::string why = CommandError::from(device.error()).message;
            if (context.output.json) {
                doc.begin_object().key("key").string("open").key("result").string("failed");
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
                ++total;
                auto sent =
                    hid::transact_each(*device, {step.requests.begin(), step.requests.end()});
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
    if (mice == 0) return nothing_to_apply(context.output);
    doc.end_array().end_object();
    if (context.output.json) context.output.document = std::move(doc).finish();
    if (failed != 0) {
        return CommandError::plain(
            fmt::format("{} of {} settings could not be applied", failed, total));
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
