// Updating a mouse's entry: the file edited in place where its layout allows, else written anew.

#include "writer.hpp"

#include <algorithm>
#include <optional>

#include "lighting.hpp"
#include "parse.hpp"
#include "render.hpp"
#include "replace_file.hpp"

namespace orlix::profile {

namespace {

/// The line of an update: `key = value`, or `key.zone = value`.
void render_update(std::string& out, const Update& u) {
    render_key(out, u.key);
    // The dotted form puts the zone into the entry's own part, so the line needs no [mouse.x]
    // header, which would claim the keys after it.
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
    // Names are compared by what they resolve to, so two spellings of one zone match, and a zone
    // this model does not have matches nothing. The pointer given back points into `table` and
    // lasts only as long as that key.
    auto wanted = resolve_zone(spec, zone);
    for (auto&& [key, value] : table) {
        auto named = resolve_zone(spec, key.str());
        if (named && wanted && *named == *wanted) return &key;
    }
    return nullptr;
}

void assign(toml::table& table, std::string_view key, const toml::node& value) {
    // insert_or_assign needs a concrete type, which visit supplies; the table stores a copy, so
    // the update keeps its value.
    value.visit([&](const auto& v) { table.insert_or_assign(key, v); });
}

/// The entry as it must read after the updates.
void put(toml::table& entry, const Update& u, const hid::DeviceSpec& spec) {
    if (u.zone.empty()) return assign(entry, u.key, u.value());
    auto* zones = entry.get_as<toml::table>(u.key);
    // The key is missing or holds something other than a table, such as one value for the whole
    // mouse. An empty table takes its place, and that single value is dropped.
    if (zones == nullptr) {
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
    // Keeps a view, so the text must outlive this object. `starts_` holds the offset of each
    // line's first byte: "ab\ncd" gives 0 and 3.
    explicit Positions(std::string_view text) : text_(text) {
        starts_.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') starts_.push_back(i + 1);
        }
    }
    std::size_t line_start(toml::source_index line) const {
        return line == 0 ? 0 : line - 1 < starts_.size() ? starts_[line - 1] : text_.size();
    }
    // Column 1 is the start of the line; each further column steps over one lead byte and its
    // continuation bytes. In "é = 1" the value is at column 5 but at byte 5 of the line, counted
    // from 0, because "é" takes two bytes.
    std::size_t offset(toml::source_position p) const {
        std::size_t at = line_start(p.line);
        for (toml::source_index col = 1; col < p.column && at < text_.size(); ++col) {
            ++at;
            while (at < text_.size() && (static_cast<unsigned char>(text_[at]) & 0xc0) == 0x80) {
                ++at;
            }
        }
        return at;
    }
    // Tells a table opened by its own header from one made by dotted keys, whose line starts with
    // a key.
    bool header_at(toml::source_index line) const {
        const std::size_t at = line_start(line);
        const std::size_t first = text_.find_first_not_of(" \t", at);
        return first != std::string_view::npos && text_[first] == '[';
    }

  private:
    std::string_view text_;
    std::vector<std::size_t> starts_;
};

/// The last line that holds a value of the entry's own part, before any [mouse.x] header.
toml::source_index last_value_line(const toml::node& node, const Positions& pos,
                                   toml::source_index bound) {
    toml::source_index last = 0;
    if (const auto* t = node.as_table(); t != nullptr && !t->is_inline()) {
        for (auto&& [key, value] : *t) {
            if (value.source().begin.line >= bound) continue;
            // A line added below such a table's header would belong to that table, not to the
            // entry. Tables made by dotted keys have no header and are searched like the rest.
            if (const auto* sub = value.as_table();
                sub != nullptr && !sub->is_inline() && pos.header_at(value.source().begin.line)) {
                continue;
            }
            last = std::max(last, last_value_line(value, pos, bound));
        }
        // Stays 0 when the entry has no values of its own; the caller then falls back to the
        // header's line.
        return last;
    }
    return node.source().end.line;
}

/// The file with the entry's values replaced in place, so that everything around them
/// (comments, blank lines, the order of keys, other entries) stays as the user wrote it.
/// Nothing when the entry is laid out in a way this cannot follow.
std::optional<std::string> edit_in_place(const Profile& profile, const Entry& entry,
                                         const toml::table& expected_entry,
                                         const std::vector<Update>& updates,
                                         const hid::DeviceSpec& spec) {
    const Positions pos(profile.text);
    // Offsets refer to the unedited profile text; equal offsets make a pure insertion.
    struct Replace {
        std::size_t from, to;
        std::string with;
    };
    std::vector<Replace> replaces;
    std::string added;
    // `old` must come from the parsed entry, which has the positions, and `now` from the expected
    // one, which has the new value.
    auto replace = [&](const toml::node& old, const toml::node& now) {
        replaces.push_back(
            {pos.offset(old.source().begin), pos.offset(old.source().end), rendered(now)});
    };
    auto add = [&](const Update& u) { render_update(added, u); };
    for (const Update& u : updates) {
        const toml::node* old = entry.table->get(u.key);
        if (old == nullptr) {
            add(u);
            continue;
        }
        const auto* zones = old->as_table();
        // An inline table is rewritten whole even for one zone; the expected entry already holds
        // its other zones.
        if (u.zone.empty() || (zones != nullptr && zones->is_inline())) {
            // A table spread over headers or dotted lines has no single span to overwrite.
            if (zones != nullptr && !zones->is_inline()) return std::nullopt;
            replace(*old, *expected_entry.get(u.key));
            continue;
        }
        // A single value cannot take a zone without changing its layout, so the caller renders the
        // file anew.
        if (zones == nullptr) return std::nullopt;
        const toml::key* key = same_zone(*zones, u.zone, spec);
        if (key == nullptr) {
            add(u);
            continue;
        }
        const toml::node& value = *zones->get(key->str());
        if (const auto* t = value.as_table(); t != nullptr && !t->is_inline()) return std::nullopt;
        // The user's spelling finds the value here because put() kept that spelling.
        replace(value, *expected_entry.get_as<toml::table>(u.key)->get(key->str()));
    }

    std::string text = profile.text;
    if (!added.empty()) {
        const auto* mice = profile.root.get_as<toml::array>("mouse");
        // For the last entry there is no following one to stop at.
        toml::source_index bound = UINT32_MAX;
        if (entry.index + 1 < mice->size()) {
            bound = mice->get(entry.index + 1)->source().begin.line;
        }
        const toml::source_index header = entry.table->source().begin.line;
        // With no values of its own, the entry gets the new lines directly below its header.
        const toml::source_index last = std::max(header, last_value_line(*entry.table, pos, bound));
        std::size_t insert_at = pos.line_start(last + 1);
        if (insert_at > text.size() || last + 1 > UINT32_MAX - 1) insert_at = text.size();
        // Without this newline the first added line would run on from the last value. Appending at
        // the end leaves the offsets collected so far valid.
        if (insert_at == text.size() && !text.empty() && text.back() != '\n') {
            text += '\n';
            insert_at = text.size();
        }
        replaces.push_back({insert_at, insert_at, added});
    }
    // From the back to the front: a longer value written at offset 50 does not shift the one still
    // to be replaced at offset 10.
    std::sort(replaces.begin(), replaces.end(),
              [](const Replace& a, const Replace& b) { return a.from > b.from; });
    for (const Replace& r : replaces) text.replace(r.from, r.to - r.from, r.with);
    return text;
}

std::string new_entry(const Profile& profile, const hid::DeviceSpec& spec,
                      const std::vector<Update>& updates) {
    std::string text = profile.text;
    // Ends an unfinished last line, then leaves one blank line before the entry; an empty file
    // starts with the header itself.
    if (!text.empty() && text.back() != '\n') text += '\n';
    if (!text.empty()) text += '\n';
    text += "[[mouse]]\nids = [";
    quote(text, id_text(spec));
    const std::string_view family = hid::mouse_name(spec.name);
    for (const hid::DeviceSpec& other : hid::catalogue()) {
        // Compares addresses, so `spec` must be the catalogue's own element; a copy would have its
        // id listed twice.
        if (&other != &spec && hid::mouse_name(other.name) == family) {
            text += ", ";
            quote(text, id_text(other));
        }
    }
    text += "]\n";
    for (const Update& u : updates) render_update(text, u);
    return text;
}

/// Whether `text` reads back as `expected`.
bool reads_as(const std::string& text, const toml::table& expected) {
    // A text that does not parse counts as different. Tables compare by content, so comments and
    // layout play no part.
    auto parsed = parse_text(text, {});
    return parsed && *parsed == expected;
}

}  // namespace

CommandResult write(const Location& where, const Hold& held, const Profile& profile,
                    const Entry* entry, const hid::DeviceSpec& spec,
                    const std::vector<Update>& updates) {
    std::string text;
    if (entry == nullptr) {
        text = new_entry(profile, spec, updates);
    } else {
        // A copy, since edit_in_place still needs the original tree and its positions.
        toml::table expected = profile.root;
        auto* mice = expected.get_as<toml::array>("mouse");
        auto* expected_entry = mice->get_as<toml::table>(entry->index);
        for (const Update& u : updates) put(*expected_entry, u, spec);
        auto edited = edit_in_place(profile, *entry, *expected_entry, updates, spec);
        // The edit is kept only if it parses to exactly the expected content; otherwise the whole
        // file is rendered from the tree, at the cost of its layout.
        if (edited && reads_as(*edited, expected)) {
            text = std::move(*edited);
        } else {
            text = rendered_profile(expected);
            fmt::print(stderr, "Warning: {}: the layout of the file could not be kept\n",
                       where.path);
        }
    }
    // Both calls take the held target, not `where.path`, because replace_file refuses a link.
    remove_leftovers(held.target());
    return replace_file(held.target(), text, held.mode());
}

}  // namespace orlix::profile
