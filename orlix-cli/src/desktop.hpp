#pragma once
// Desktop notifications through the user's session bus. systemd's sd-bus is loaded only when
// one is sent, so that no other command pays for it and the program needs no more libraries.

#include <optional>
#include <string>
#include <string_view>

namespace orlix::desktop {

/// Shows `summary` as a desktop notification (org.freedesktop.Notifications on the session
/// bus), from a child process that ends once it is sent. Returns why it could not: no
/// libsystemd, no session bus, no notification service.
std::optional<std::string> notify(std::string_view summary);

}  // namespace orlix::desktop
