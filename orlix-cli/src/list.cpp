#include <fmt/format.h>

#include "commands.hpp"

namespace orlix {

CommandResult run_list(const hid::HidContext& hid) {
    const auto devices = hid::list_supported(hid);
    if (devices.empty()) {
        fmt::print("No supported Razer devices found.\n");
        return {};
    }
    for (const auto& d : devices) {
        fmt::print("{} ({:04x}:{:04x}) iface={} serial={}\n", d.spec->name, d.spec->vid,
                   d.spec->pid, d.interface_number, d.serial_number.value_or("?"));
    }
    return {};
}

}  // namespace orlix
