// info: identity and every current setting the model has.
#include <fmt/format.h>

#include "build_id.hpp"
#include "commands.hpp"
#include "orlix/hid/lighting.hpp"
#include "orlix/hid/settings.hpp"
#include "text.hpp"

namespace orlix {

CommandResult run_info(const CommandContext& context) {
    auto opened = open_step(context);
    if (!opened) return std::move(opened).error();
    const hid::DeviceHandle& device = *opened;
    const hid::DeviceSpec& model = device.spec();

    fmt::print("orlix:    {}\n", BUILD_ID);
    fmt::print("Device:   {}\n", model.name);

    // Identity, DPI and polling rate are essential: their failures end the report. A few old
    // models lack an identity read; their line is left out like that of a missing group.
    if (model.firmware_txn) {
        auto firmware = hid::get_firmware(device);
        if (!firmware) return CommandError::from(firmware.error());
        fmt::print("Firmware: v{}.{}\n", firmware->major, firmware->minor);
    }
    if (model.serial_txn) {
        auto serial = hid::get_serial(device);
        if (!serial) return CommandError::from(serial.error());
        fmt::print("Serial:   {}\n", escape_controls(*serial));
    }

    if (model.dpi) {
        auto dpi = hid::get_dpi(device);
        if (!dpi) return CommandError::from(dpi.error());
        fmt::print("DPI:      {}x{}\n", dpi->x, dpi->y);
    }
    if (model.polling) {
        auto rate = hid::get_polling_rate(device);
        if (!rate) return CommandError::from(rate.error());
        fmt::print("Poll:     {} Hz\n", *rate);
    }

    // The rest is best effort: a zone that cannot be read shows 0, other lines are left out.
    if (model.lighting) {
        for (const hid::Zone& zone : model.lighting->zones) {
            auto value = hid::get_brightness(device, zone.led_id);
            fmt::print("Brightness ({}): {}\n", zone.name, value ? *value : 0);
        }
    }
    if (model.dpi && model.dpi->max_stages != 0) {
        if (auto stages = hid::get_dpi_stages(device)) {
            std::string list;
            for (const auto& s : stages->stages()) {
                list += fmt::format("{}{}x{}", list.empty() ? "" : ", ", s.x, s.y);
            }
            fmt::print("Stages:   active=stage {} [{}]\n", stages->active, list);
        }
    }
    if (model.battery) {
        if (auto battery = hid::get_battery(device)) {
            fmt::print("Battery:  {}% ({}), low at {}%\n", battery->level,
                       battery->charging ? "charging" : "discharging", battery->threshold);
        }
    }
    if (model.idle) {
        if (auto idle = hid::get_idle_timeout(device)) fmt::print("Idle:     {} s\n", *idle);
    }
    return {};
}

}  // namespace orlix
