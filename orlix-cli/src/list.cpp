/*
 * Lists the supported devices found in a HID context, as one JSON document or as one text line
 * each. Finding none prints a message and returns the same empty result as a listing.
 */
#include "list.hpp"

#include <fmt/format.h>

#include "commands.hpp"
#include "documents.hpp"
#include "text.hpp"

namespace orlix {

std::string list_line(const hid::SupportedDevice& d) {
    // Ids are padded to four hex digits, so 0x8a prints as 008a.
    return fmt::format("{} ({:04x}:{:04x}) iface={} serial={}\n", d.spec->name, d.spec->vid,
                       d.spec->pid, d.interface_number,
                       escape_controls(d.serial_number.value_or("?")));
}

CommandResult run_list(const hid::HidContext& hid, Output& output) {
    const auto devices = hid::list_supported(hid);
    if (output.json) return output.emit(documents::list(devices));
    if (devices.empty()) {
        fmt::print("No supported Razer devices found.\n");
        return {};
    }
    for (const auto& d : devices) fmt::print("{}", list_line(d));
    return {};
}

}  // namespace orlix
