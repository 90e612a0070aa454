#pragma once
// Updating a mouse's entry: the file edited in place where its layout allows, then written.

#include <string>
#include <utility>
#include <vector>

#include "file.hpp"
#include "hold.hpp"

namespace orlix::profile {

/// One value to put into an entry: the whole key, or one zone of the brightness or effect table.
struct Update {
    std::string key;
    std::string zone;    ///< lower-case zone name under `key`; empty: the whole key
    toml::table holder;  ///< the value, under "v"

    const toml::node& value() const { return *holder.get("v"); }
};

template <class V>
Update update(std::string key, std::string zone, V&& value) {
    Update u{std::move(key), std::move(zone), {}};
    u.holder.insert_or_assign("v", std::forward<V>(value));
    return u;
}

/// Writes the profile with `updates` in `entry` (nullptr: a new entry for `spec`) to the file
/// `held` names, with that file's permission bits, and clears what killed writes left beside
/// it. A link (a profile kept with the user's other dotfiles, say) stays: the file it points to
/// is replaced.
CommandResult write(const Location& where, const Hold& held, const Profile& profile,
                    const Entry* entry, const hid::DeviceSpec& spec,
                    const std::vector<Update>& updates);

}  // namespace orlix::profile
