// TOML text as orlix writes it.

#include "render.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "keys.hpp"

namespace orlix::profile {

void quote(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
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
        out += keys.empty() ? "}" : " }";
    }
}

std::string rendered(const toml::node& node) {
    std::string out;
    render(out, node);
    return out;
}

namespace {

/// `key = value` lines of one key of an entry; a table that is not written inline becomes
/// dotted keys (effect.logo = ...).
void render_lines(std::string& out, const std::string& key, const toml::node& value) {
    if (const auto* t = value.as_table(); t != nullptr && !t->is_inline()) {
        for (auto&& [sub, v] : *t) {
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

}  // namespace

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
        std::vector<std::string_view> keys = {"ids", "serial", "watch"};
        for (const Row& row : ROWS) keys.push_back(row.key);
        for (std::string_view k : keys) {
            if (const toml::node* v = entry->get(k)) render_lines(out, std::string(k), *v);
        }
    }
    return out;
}

}  // namespace orlix::profile
