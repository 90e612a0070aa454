#pragma once
// TOML text as orlix writes it, without the library's writer (whose streams would weigh on the
// start-up of every command).

#include <string>
#include <string_view>

#include "file.hpp"

namespace orlix::profile {

/// `text` as a TOML basic string, every control character escaped.
void quote(std::string& out, std::string_view text);
/// A key, bare when it can be.
void render_key(std::string& out, std::string_view key);
/// A value on one line, as a person would write it: inline tables list the effect's kind and
/// the stages' active number first.
void render(std::string& out, const toml::node& node);
std::string rendered(const toml::node& node);
/// The whole profile written anew: ids and serial first, then the settings in apply's order.
/// Comments are lost.
std::string rendered_profile(const toml::table& root);

}  // namespace orlix::profile
