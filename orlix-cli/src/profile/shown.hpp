#pragma once
// Text of the profile as messages show it.

#include <string>
#include <string_view>

namespace orlix::profile {

/// A name or value from the profile in a message: control characters escaped as device text is
/// ("\x1b"), so that it can neither drive the terminal nor start a line of its own, and cut
/// after 40 characters ("…"), so that a long one cannot fill the screen.
std::string shown(std::string_view text);

/// A whole message that may quote the profile (the TOML library's, say): escaped the same way,
/// and cut after 200 characters.
std::string shown_message(std::string_view text);

}  // namespace orlix::profile
