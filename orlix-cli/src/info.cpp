// info: identity and every current setting the model has.
#include "info.hpp"

#include <fmt/format.h>

#include "build_id.hpp"
#include "commands.hpp"
#include "documents.hpp"
#include "orlix/hid/lighting.hpp"
#include "scroll.hpp"
#include "text.hpp"

namespace orlix {

namespace {

/// The lines of the text report, one per step of the read.
enum class Line : std::uint8_t {
    Head,
    Firmware,
    Serial,
    Dpi,
    Poll,
    Scroll,
    Zone,
    Stages,
    Battery,
    Idle,
};

/// The value of a best-effort read, or nothing when it failed. A mouse that is gone ends the
/// report all the same: every later read would fail too, and the report would pass for whole.
template <class T>
hid::Result<std::optional<T>, CommandError> best_effort(hid::Result<T> read) {
    if (read) return std::optional<T>(std::move(*read));
    if (read.error().kind() == hid::DeviceError::Kind::Disconnected) {
        return CommandError::from(read.error());
    }
    return std::optional<T>();
}

/// Fills `r` in report order and calls `show` after each step, so that the text report can
/// print each line as soon as it is known. Identity, DPI and polling rate are essential: their
/// failures end the read. The rest is best effort: a setting that cannot be read is left out,
/// never shown with a value nobody read (zones without brightness have nothing to show).
template <class Show>
CommandResult read_info(const hid::DeviceHandle& device, InfoReport& r, Show&& show) {
    const hid::DeviceSpec& model = *r.model;
    // The head waits for the mouse's first answer: a mouse that is away behind its receiver
    // (switched off, asleep, out of range) answers nothing, and its report is the error alone.
    bool headed = false;
    const auto head = [&] {
        if (!headed) show(Line::Head);
        headed = true;
    };
    const auto step = [&](Line line) {
        head();
        show(line);
    };
    const auto fail = [&](const hid::DeviceError& error) {
        if (error.kind() != hid::DeviceError::Kind::Away) head();
        return CommandError::from(error);
    };
    // A few old models lack an identity read; it is left out like a missing group.
    if (model.firmware_txn) {
        auto firmware = hid::get_firmware(device);
        if (!firmware) return fail(firmware.error());
        r.firmware = *firmware;
        step(Line::Firmware);
    }
    if (model.serial_txn) {
        auto serial = hid::get_serial(device);
        if (!serial) return fail(serial.error());
        r.serial = std::move(*serial);
        step(Line::Serial);
    }

    if (model.dpi) {
        auto dpi = hid::get_dpi(device);
        if (!dpi) return fail(dpi.error());
        r.dpi = *dpi;
        step(Line::Dpi);
    }
    if (model.polling) {
        auto rate = hid::get_polling_rate(device);
        if (!rate) return fail(rate.error());
        r.poll = *rate;
        step(Line::Poll);
    }

    head();

    if (model.scroll) {
        auto scroll = best_effort(hid::get_scroll(device));
        if (!scroll) return std::move(scroll).error();
        r.scroll = *scroll;
        if (r.scroll) show(Line::Scroll);
    }

    if (model.lighting) {
        for (const hid::Zone& zone : model.lighting->zones) {
            if (!zone.brightness) continue;
            auto value = best_effort(hid::get_brightness(device, zone));
            if (!value) return std::move(value).error();
            if (*value) {
                r.brightness.push_back({zone.name, **value});
                show(Line::Zone);
            }
        }
    }
    if (hid::has_stage_commands(model)) {
        auto stages = best_effort(hid::get_dpi_stages(device));
        if (!stages) return std::move(stages).error();
        r.stages = *stages;
        if (r.stages) show(Line::Stages);
    }
    if (model.battery) {
        auto battery = best_effort(hid::get_battery(device));
        if (!battery) return std::move(battery).error();
        r.battery = *battery;
        if (r.battery) show(Line::Battery);
    }
    if (model.idle) {
        auto idle = best_effort(hid::get_idle_timeout(device));
        if (!idle) return std::move(idle).error();
        r.idle = *idle;
        if (r.idle) show(Line::Idle);
    }
    return {};
}

/// The text line of a step just read (for Zone: the last zone read).
void print_line(const InfoReport& r, Line line) {
    switch (line) {
        case Line::Head:
            fmt::print("orlix:    {}\nDevice:   {}\n", BUILD_ID, r.model->name);
            return;
        case Line::Firmware:
            fmt::print("Firmware: v{}.{}\n", r.firmware->major, r.firmware->minor);
            return;
        case Line::Serial:
            fmt::print("Serial:   {}\n", escape_controls(*r.serial));
            return;
        case Line::Dpi:
            fmt::print("DPI:      {}x{}\n", r.dpi->x, r.dpi->y);
            return;
        case Line::Poll:
            fmt::print("Poll:     {} Hz\n", *r.poll);
            return;
        case Line::Scroll:
            fmt::print("Scroll:   {}, acceleration {}, smart reel {}\n",
                       scroll_mode_word(r.scroll->mode), switch_word(r.scroll->acceleration),
                       switch_word(r.scroll->smart_reel));
            return;
        case Line::Zone:
            fmt::print("Brightness ({}): {}\n", r.brightness.back().zone,
                       r.brightness.back().value);
            return;
        case Line::Stages: {
            std::string list;
            for (const auto& s : r.stages->stages()) {
                list += fmt::format("{}{}x{}", list.empty() ? "" : ", ", s.x, s.y);
            }
            fmt::print("Stages:   active=stage {} [{}]\n", r.stages->active, list);
            return;
        }
        case Line::Battery:
            fmt::print("Battery:  {}% ({}), low at {}%\n", r.battery->level,
                       r.battery->charging ? "charging" : "discharging", r.battery->threshold);
            return;
        case Line::Idle:
            fmt::print("Idle:     {} s\n", *r.idle);
            return;
    }
}

}  // namespace

CommandResult run_info(const CommandContext& context) {
    auto opened = open_step(context);
    if (!opened) return std::move(opened).error();
    InfoReport report;
    report.model = &opened->get().spec();
    const bool text = !context.output.json;
    CommandResult read = read_info(*opened, report, [&](Line line) {
        if (text) print_line(report, line);
    });
    if (!read || text) return read;
    return context.output.emit(documents::info(BUILD_ID, report));
}

}  // namespace orlix
