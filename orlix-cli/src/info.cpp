// info: identity and every current setting the model has.
#include "info.hpp"

#include <fmt/format.h>

#include "build_id.hpp"
#include "commands.hpp"
#include "documents.hpp"
#include "orlix/hid/lighting.hpp"
#include "text.hpp"

namespace orlix {

namespace {

/// Fills `r` in report order. Identity, DPI and polling rate are essential: their failures end
/// the read. The rest is best effort: a zone that cannot be read shows 0, other settings are left
/// out.
CommandResult read_info(const hid::DeviceHandle& device, InfoReport& r) {
    const hid::DeviceSpec& model = *r.model;
    auto firmware = hid::get_firmware(device);
    if (!firmware) return CommandError::from(firmware.error());
    r.firmware = *firmware;

    auto serial = hid::get_serial(device);
    if (!serial) return CommandError::from(serial.error());
    r.serial = std::move(*serial);

    if (model.dpi) {
        auto dpi = hid::get_dpi(device);
        if (!dpi) return CommandError::from(dpi.error());
        r.dpi = *dpi;
    }
    if (model.polling) {
        auto rate = hid::get_polling_rate(device);
        if (!rate) return CommandError::from(rate.error());
        r.poll = *rate;
    }

    if (model.lighting) {
        for (const hid::Zone& zone : model.lighting->zones) {
            auto value = hid::get_brightness(device, zone.led_id);
            r.brightness.push_back({zone.name, value ? *value : std::uint8_t{0}});
        }
    }
    if (model.dpi && model.dpi->max_stages != 0) {
        if (auto stages = hid::get_dpi_stages(device)) r.stages = *stages;
    }
    if (model.battery) {
        if (auto battery = hid::get_battery(device)) r.battery = *battery;
    }
    if (model.idle) {
        if (auto idle = hid::get_idle_timeout(device)) r.idle = *idle;
    }
    return {};
}

/// The text report of what was read, also when an essential read failed part way.
void print_info(const InfoReport& r) {
    fmt::print("orlix:    {}\n", BUILD_ID);
    fmt::print("Device:   {}\n", r.model->name);
    if (r.firmware) fmt::print("Firmware: v{}.{}\n", r.firmware->major, r.firmware->minor);
    if (r.serial) fmt::print("Serial:   {}\n", escape_controls(*r.serial));
    if (r.dpi) fmt::print("DPI:      {}x{}\n", r.dpi->x, r.dpi->y);
    if (r.poll) fmt::print("Poll:     {} Hz\n", *r.poll);
    for (const ZoneLevel& zone : r.brightness) {
        fmt::print("Brightness ({}): {}\n", zone.zone, zone.value);
    }
    if (r.stages) {
        std::string list;
        for (const auto& s : r.stages->stages()) {
            list += fmt::format("{}{}x{}", list.empty() ? "" : ", ", s.x, s.y);
        }
        fmt::print("Stages:   active=stage {} [{}]\n", r.stages->active, list);
    }
    if (r.battery) {
        fmt::print("Battery:  {}% ({}), low at {}%\n", r.battery->level,
                   r.battery->charging ? "charging" : "discharging", r.battery->threshold);
    }
    if (r.idle) fmt::print("Idle:     {} s\n", *r.idle);
}

}  // namespace

CommandResult run_info(const CommandContext& context) {
    auto opened = open_step(context);
    if (!opened) return std::move(opened).error();
    InfoReport report;
    report.model = &opened->spec();
    CommandResult read = read_info(*opened, report);
    if (!context.output.json) {
        print_info(report);
        return read;
    }
    if (!read) return read;
    return context.output.emit(documents::info(BUILD_ID, report));
}

}  // namespace orlix
