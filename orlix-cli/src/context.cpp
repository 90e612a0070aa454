/*
 * Opens the mouse at most once per successful run and shares the handle through the outcome.
 */
#include "context.hpp"

namespace orlix {

hid::Result<std::reference_wrapper<const hid::DeviceHandle>, CommandError> open_step(
    const CommandContext& context) {
    std::optional<hid::DeviceHandle>& device = context.outcome.device;
    if (device) return std::cref(*device);
    auto opened = hid::open_target(context.hid, context.target);
    // The handle is moved into the outcome first, so the returned reference points at the stored
    // one, not at the local result.
    if (opened) return std::cref(device.emplace(std::move(opened).value()));
    if (opened.error().kind() == hid::DeviceError::Kind::PermissionDenied) {
        return CommandError::plain(
            "permission denied opening Razer HID node.\n"
            "Run `orlix udev install` to grant the local user access, or run with sudo.");
    }
    return CommandError::from(opened.error());
}

}  // namespace orlix
