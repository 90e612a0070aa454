#pragma once
// The profile file as read and checked: its entries, and the problems found on its lines.

#include "toml.hpp"

#include <fmt/format.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orlix/hid/catalogue.hpp"
#include "orlix/hid/lighting.hpp"
#include "profile/profile.hpp"
#include "shown.hpp"

namespace orlix::profile {

// ---- problems with a line -----------------------------------------------------------------

struct Problem {
    toml::source_index line = 0;
    std::string what;  ///< as shown: see shown_message
};
template <class T>
using Checked = hid::Result<T, Problem>;
using Done = hid::Result<void, Problem>;

// What a problem says may quote the file, through the command-line parsers' messages too.
inline Problem at(const toml::node& node, std::string_view what) {
    return {node.source().begin.line, shown_message(what)};
}
inline Problem at(const toml::key& key, std::string_view what) {
    return {key.source().begin.line, shown_message(what)};
}

// ---- how the file writes names and colours --------------------------------------------------

inline std::string lower(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

inline std::string id_text(const hid::DeviceSpec& spec) {
    return fmt::format("{:04x}:{:04x}", spec.vid, spec.pid);
}

inline std::string hex(hid::Rgb c) {
    return fmt::format("{:02x}{:02x}{:02x}", c.r, c.g, c.b);
}

// ---- the file -------------------------------------------------------------------------------

/// One [[mouse]] entry that passed the check.
struct Entry {
    std::size_t index;  ///< position among the [[mouse]] tables
    const toml::table* table;
    std::vector<const hid::DeviceSpec*> models;  ///< of its ids, in the file's order
    const std::string* serial;                   ///< nullptr: any serial
    bool watch = false;  ///< `apply --watch` stays to follow the mouse's notifications
};

struct Profile {
    std::string text;  ///< as read; empty for a file that does not exist yet
    toml::table root;
    std::vector<Entry> entries;
    bool exists = false;
};

/// Reads and checks the whole file. A missing file gives an empty profile; `apply` tells a
/// named one apart.
hid::Result<std::unique_ptr<Profile>, CommandError> load(const Location& where);

}  // namespace orlix::profile
