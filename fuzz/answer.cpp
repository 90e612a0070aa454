// A device's answer: decoded from 90 or 91 bytes, then read by every operation that reads one.
#include <cstddef>
#include <cstdint>

#include "orlix/hid/protocol.hpp"
#include "orlix/hid/report.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orlix::hid;
    if (size < REPORT_LEN) return 0;
    const std::size_t len = size >= WIRE_LEN ? WIRE_LEN : REPORT_LEN;
    const Report a = decode(data, len);
    // A model's limits, and limits that let every value through to the end of the list.
    for (const DpiSpec& dpi : {DpiSpec{100, 45000, 5, 0x1f}, DpiSpec{0, 0xffff, 0xff, 0x1f}}) {
        (void)read_dpi(dpi, a);
        if (const auto stages = read_dpi_stages(dpi, a)) {
            for (const auto& s : stages->stages()) (void)s;
        }
    }
    for (const auto commands : {PollingCommands::Standard, PollingCommands::HyperPolling}) {
        (void)read_polling_rate(commands, a);
    }
    (void)read_idle_timeout(a);
    (void)read_battery(a, &a, a);
    (void)read_battery(a, nullptr, a);
    (void)read_firmware(a);
    (void)read_serial(a);
    for (const auto commands :
         {BrightnessCommands::Extended, BrightnessCommands::Standard, BrightnessCommands::Dock}) {
        (void)read_brightness(commands, a);
    }
    (void)encode(a);
    return 0;
}
