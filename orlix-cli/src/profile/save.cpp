// `save`: the mouse's current settings written to its entry.

#include <fmt/format.h>

#include "file.hpp"
#include "hold.hpp"
#include "json.hpp"
#include "keys.hpp"
#include "match.hpp"
#include "orlix/hid/settings.hpp"
#include "render.hpp"
#include "writer.hpp"

namespace orlix::profile {

// Locks and loads the profile, reads each setting the model has, keeps those its planner would
// accept, and writes them in one go. Settings that fail are warned about and left out, while a
// lost mouse or a failed write ends the run with an error.
CommandResult run_save(const CommandContext& context, const SaveArgs& args) {
    auto where = locate(context.profile);
    if (!where) return std::move(where).error();
    // Taken before the load and held to the end of the function, so the contents read and the
    // later write belong to the same lock.
    auto held = hold(*where);
    if (!held) return std::move(held).error();
    auto profile = load(*where);
    if (!profile) return std::move(profile).error();
    const Profile& p = **profile;

    auto opened = open_step(context);
    if (!opened) return std::move(opened).error();
    const hid::DeviceHandle& device = *opened;
    const hid::DeviceSpec& spec = device.spec();

    std::optional<std::string> serial;
    // With --serial the number is to be stored, so failing to read it ends the save. Otherwise the
    // serial serves only to find the entry.
    if (args.serial) {
        auto read = hid::get_serial(device);
        if (!read) {
            return CommandError::wrap("cannot read the mouse's serial number",
                                      CommandError::from(read.error()));
        }
        serial = std::move(*read);
    } else {
        serial = serial_if_needed(p, device);
    }

    toml::table fresh;
    std::vector<Update> updates;
    std::vector<std::string> left_out;
    for (const Row& row : ROWS) {
        // A row without a reader cannot be asked of the mouse, so it is passed over without a
        // warning.
        if (row.read == nullptr) continue;
        // A model without the setting has nothing to save.
        if (!row.held(spec)) continue;
        // A reader that succeeds must have stored its value in `fresh` under row.key, because the
        // lines below dereference it without a test.
        if (auto read = row.read(device, row.key, fresh); !read) {
            // A mouse that is gone ends the save: what was read so far is not the mouse's all.
            if (read.error().kind() == hid::DeviceError::Kind::Disconnected) {
                return CommandError::from(read.error());
            }
            left_out.emplace_back(row.key);
            fmt::print(stderr, "Warning: {} not saved: {}\n", row.key,
                       CommandError::from(read.error()).message);
            continue;
        }
        // What the mouse reported goes in only if the model would take it back.
        Steps steps;
        // Only the planner's verdict counts: the steps it builds are dropped and nothing is sent.
        if (auto taken = row.plan(*fresh.get(row.key), spec, steps); !taken) {
            left_out.emplace_back(row.key);
            fmt::print(stderr,
                       "Warning: {} not saved: the mouse reported {}, which {} does not take\n",
                       row.key, rendered(*fresh.get(row.key)), spec.name);
            continue;
        }
        updates.push_back(update(std::string(row.key), "", *fresh.get(row.key)));
    }
    // Tested before the serial is added, or a serial alone would pass for a successful save.
    if (updates.empty()) return CommandError::plain("no setting could be read from the mouse");
    if (args.serial) updates.insert(updates.begin(), update("serial", "", *serial));

    const Entry* entry = entry_for(p, spec, serial);
    // Both forms of the report come after this, so success is never announced for a file that was
    // not written.
    if (auto written = write(*where, *held, p, entry, spec, updates); !written) return written;

    std::string keys;
    for (const Update& u : updates) keys += fmt::format("{}{}", keys.empty() ? "" : ", ", u.key);
    // The JSON takes the place of the sentence below and also lists what was left out. The
    // warnings went to stderr, so they do not mix with it.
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

}  // namespace orlix::profile
