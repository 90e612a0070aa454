/*
 * Builds a compile-time table of every mouse model the program can drive and answers lookups on
 * it. Small constexpr helpers turn a few arguments into the capability records for DPI, idle,
 * polling, battery and scroll, and model() assembles them into one DeviceSpec per row. A group
 * left as NO is an empty optional, which is how the settings code learns that a model lacks it and
 * sends nothing. Lookups hand out spans and pointers into the table itself, so nothing is copied
 * or freed and handles may keep them for the whole run.
 */
#include "orlix/hid/catalogue.hpp"

#include <array>
#include <chrono>

#include "catalogue_lighting.hpp"

namespace orlix::hid {

namespace {

using namespace lights;  // the lighting column names one family of models each

// Lists shared by many rows. Records keep spans into these, so they must live as long as the
// program: namespace-scope constexpr arrays do, and cost nothing at start-up.

constexpr std::array<std::uint16_t, 3> RATES{125, 500, 1000};
// Both lists hold the only values a rate write accepts for their models: 2000 Hz passes for a row
// using this list and is refused for one using RATES, and 250 Hz is refused for both because
// neither holds it.
constexpr std::array<std::uint16_t, 6> RATES_8K{125, 500, 1000, 2000, 4000, 8000};

// Row helpers: the limits that every model shares live here, so a row only names what differs.

constexpr std::nullopt_t NO = std::nullopt;

// The lower limit of 100 is shared by every model with a DPI group, so only the upper one is an
// argument. A max_stages of 0 means the resolution can be set but there is no stage list (see
// has_stage_commands). Keep it at 5 or below, since a stage write has room for only 5 records.
constexpr DpiSpec dpi(std::uint16_t max, std::uint8_t max_stages, std::uint8_t txn) {
    // The order is minimum, maximum, stages, transaction id: dpi(8500, 5, 0x1f) gives the range
    // 100..8500 with up to 5 stages. The last two share a type, so swapping them still compiles
    // and would claim 31 stages under id 5.
    return {100, max, max_stages, txn};
}

// The transaction id is passed per group because one model may use different ones: row 0x0088
// takes 0x1f for DPI and 0xff for idle. Copying the id from a neighbouring column is therefore not
// a valid shortcut when adding a row.
constexpr IdleSpec idle(std::uint8_t txn) {
    // The limits are in seconds, so a timeout may run from 1 to 15 minutes: a write of 30 is
    // refused before sending. They bind writes only, as a timeout read from the mouse is passed on
    // without a range check.
    return {60, 900, txn};
}

// For models that take 125, 500 and 1000 Hz through the ordinary rate commands. Models with the
// other command set go through hyper(), even when their rates are the same three.
constexpr PollingSpec poll(std::uint8_t txn) {
    // The record gets a span that points at RATES rather than a copy of it, and the members not
    // listed here keep the defaults of PollingSpec.
    return {RATES, txn};
}

// The rate list is an argument because the command set does not settle it: row 0x009e uses these
// commands but stops at 1000 Hz, while its wireless twin 0x009f goes up to 8000. The span must
// refer to an array that lives as long as the program, such as RATES or RATES_8K, never to a
// temporary.
constexpr PollingSpec hyper(std::span<const std::uint16_t> rates, std::uint8_t txn,
                            std::uint8_t second_txn) {
    // A HyperPolling write takes two exchanges, hence the second transaction id. Most rows pass
    // 0x1f for both, but 0x00b3 and 0x0091 pair 0x1f with 0xff, so the two arguments must keep
    // their order.
    return {rates, txn, PollingCommands::HyperPolling, second_txn};
}

// For models with a rechargeable battery, whose status read takes three exchanges: level, charging
// state, then low-battery threshold. The id can differ from the rest of the row, as in 0x006f and
// 0x0070, which use 0x1f here and 0x3f elsewhere apart from idle.
constexpr BatterySpec battery(std::uint8_t txn) {
    // True says that the charging state can be read. Setting it for a model without that read
    // would put a request in the middle of the battery read which, on failing, ends it before the
    // threshold is fetched.
    return {txn, true};
}

// Mice that run on AA cells never charge and have no charging-state read.
constexpr BatterySpec aa_battery(std::uint8_t txn) {
    // With false the charging request is left out, so a battery read is two exchanges, level and
    // threshold. On the slowest rows, which all use this helper, that is still at least 2 x 400 ms
    // = 0.8 s.
    return {txn, false};
}

// The scroll wheel settings of the motorised wheels.
constexpr ScrollSpec motor_wheel(std::uint8_t txn) {
    // Motor selects the command set, and the id goes with it. Rows that pass no scroll argument
    // get an empty optional from model()'s default instead of a record, so a plain wheel needs no
    // entry in its row.
    return {txn, ScrollCommands::Motor};
}

// How long after a request each model has its answer ready. These are what owners of the real
// mice measured: a read made earlier gets the request back unprocessed (status 0x00). Models
// nobody measured get the short pause that the quick ones need.
using std::chrono::microseconds;
// This is the wait between writing a request and reading the answer. If it is too short the answer
// comes back with status 0x00 and the whole exchange is repeated, up to five times with a 10 ms
// rest between, so a wrong value first shows as slowness: at least 5 x 0.8 + 4 x 10 = 44 ms before
// CommandTimeout.
constexpr microseconds US_800{800};
// The wait belongs to the product id, not to the mouse as a whole: 0x008f, the wired side of one
// mouse, uses 800 microseconds while its wireless side 0x0090 needs this one.
constexpr microseconds MS_31{31000};
// The table counts in microseconds because 59.9 ms has no whole number of milliseconds. Here too
// the two sides of a mouse may differ: 0x00c0 answers after 31 ms, 0x00c1 after this long.
constexpr microseconds MS_59_9{59900};
// The longest wait in the table, and the one LOCK_WAIT is sized by: an info run of about 3.3 s is
// roughly eight of these waits and must end within the 5 s another process is willing to wait.
// Raising this value, or adding a slower model, means checking LOCK_WAIT as well.
constexpr microseconds MS_400{400000};

// Column order of a row: name, product id, interface, answer time, dpi, idle, polling, battery,
// firmware txn, serial txn, lighting, and only where the model has a motorised wheel: scroll.
// NO as firmware or serial txn: the model lacks that read.
constexpr DeviceSpec model(std::string_view name, std::uint16_t pid, std::int32_t interface,
                           microseconds response_delay, std::optional<DpiSpec> dpi_spec,
                           std::optional<IdleSpec> idle_spec,
                           std::optional<PollingSpec> polling_spec,
                           std::optional<BatterySpec> battery_spec,
                           std::optional<std::uint8_t> firmware_txn,
                           std::optional<std::uint8_t> serial_txn,
                           std::optional<LightingSpec> lighting_spec,
                           std::optional<ScrollSpec> scroll_spec = NO) {
    // The initialisers follow the declaration order of DeviceSpec, as C++ requires, and not the
    // column order of a row: the answer time is the fourth argument but lands near the end, and
    // lighting comes before battery. Each one is named because firmware_txn and serial_txn have
    // the same type and a positional mix-up would compile. The vendor id is the same for every
    // row, so the product id alone must tell the rows apart.
    return {.name = name,
            .vid = RAZER_VID,
            .pid = pid,
            .interface = interface,
            .dpi = dpi_spec,
            .idle = idle_spec,
            .polling = polling_spec,
            .lighting = lighting_spec,
            .battery = battery_spec,
            .firmware_txn = firmware_txn,
            .serial_txn = serial_txn,
            .response_delay = response_delay,
            .scroll = scroll_spec};
}

// Models are tried in this order when no device is named, so the order is behaviour: keep the
// rows sorted by name, ignoring letter case, spaces and punctuation.
// clang-format off
constexpr std::array CATALOGUE{
    model("Razer Abyssus 1800",                                 0x0020, 0, US_800,  NO,                  NO,         poll(0xff),                  NO,               0xff, 0xff, ONE_LOGO_LED),
    model("Razer Abyssus 2000",                                 0x005e, 0, US_800,  dpi(2000, 1, 0xff),  NO,         poll(0xff),                  NO,               0xff, 0xff, ONE_LOGO_LED),
    model("Razer Abyssus 2014",                                 0x0042, 0, US_800,  NO,                  NO,         poll(0xff),                  NO,               0xff, 0xff, ONE_LOGO_LED),
    model("Razer Abyssus Elite (D.Va Edition)",                 0x006a, 0, US_800,  dpi(7200, 1, 0xff),  NO,         poll(0xff),                  NO,               0xff, 0xff, LOGO_ONLY_3F),
    model("Razer Abyssus Essential",                            0x006b, 0, US_800,  dpi(7200, 1, 0xff),  NO,         poll(0xff),                  NO,               0xff, 0xff, LOGO_ONLY_3F),
    model("Razer Abyssus V2",                                   0x005b, 0, US_800,  dpi(5000, 1, 0xff),  NO,         poll(0xff),                  NO,               0xff, 0xff, DEATHADDER_CHROMA),
    model("Razer Atheris (Receiver)",                           0x0062, 0, MS_400,  dpi(7200, 5, 0x1f),  idle(0xff), poll(0x1f),                  aa_battery(0x1f), 0x1f, 0x1f, NO),
    model("Razer Basilisk",                                     0x0064, 0, US_800,  dpi(16000, 1, 0x3f), NO,         poll(0x3f),                  NO,               0x3f, 0x3f, LOGO_SCROLL_FRAME2_3F),
    model("Razer Basilisk Essential",                           0x0065, 0, US_800,  dpi(6400, 5, 0x3f),  NO,         poll(0x3f),                  NO,               0x3f, 0x3f, LOGO_FRAME_3F),
    model("Razer Basilisk Mobile (Receiver)",                   0x00d4, 0, MS_31,   dpi(18000, 5, 0x1f), idle(0x1f), poll(0x1f),                  aa_battery(0x1f), 0x1f, 0x1f, BASILISK_MOBILE_LIGHTS),
    model("Razer Basilisk Mobile (Wired)",                      0x00d3, 0, MS_31,   dpi(18000, 5, 0x1f), idle(0x1f), poll(0x1f),                  aa_battery(0x1f), 0x1f, 0x1f, BASILISK_MOBILE_LIGHTS),
    model("Razer Basilisk Ultimate (Receiver)",                 0x0088, 0, MS_31,   dpi(20000, 1, 0x1f), idle(0xff), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, BASILISK_ULTIMATE),
    model("Razer Basilisk Ultimate (Wired)",                    0x0086, 0, MS_31,   dpi(20000, 1, 0x1f), idle(0xff), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, BASILISK_ULTIMATE),
    model("Razer Basilisk V2",                                  0x0085, 0, US_800,  dpi(20000, 1, 0x1f), NO,         poll(0x1f),                  NO,               0x1f, 0x1f, LOGO_SCROLL_FRAME2_1F),
    model("Razer Basilisk V3",                                  0x0099, 3, US_800,  dpi(26000, 5, 0x1f), NO,         poll(0x1f),                  NO,               0x1f, 0x1f, BASILISK_V3_LIGHTS, motor_wheel(0x1f)),
    model("Razer Basilisk V3 35K",                              0x00cb, 3, US_800,  dpi(35000, 5, 0x1f), NO,         poll(0x1f),                  NO,               0x1f, 0x1f, BASILISK_V3_35K, motor_wheel(0x1f)),
    model("Razer Basilisk V3 Pro 35K Phantom Green (Wired)",    0x00d6, 0, MS_31,   dpi(35000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, PHANTOM_GREEN, motor_wheel(0x1f)),
    model("Razer Basilisk V3 Pro 35K Phantom Green (Wireless)", 0x00d7, 0, MS_31,   dpi(35000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, PHANTOM_GREEN, motor_wheel(0x1f)),
    model("Razer Basilisk V3 Pro 35K (Wired)",                  0x00cc, 0, MS_31,   dpi(35000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, BASILISK_V3_PRO, motor_wheel(0x1f)),
    model("Razer Basilisk V3 Pro 35K (Wireless)",               0x00cd, 0, MS_31,   dpi(35000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, BASILISK_V3_PRO, motor_wheel(0x1f)),
    model("Razer Basilisk V3 Pro (Wired)",                      0x00aa, 0, MS_31,   dpi(30000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, BASILISK_V3_PRO, motor_wheel(0x1f)),
    model("Razer Basilisk V3 Pro (Wireless)",                   0x00ab, 0, MS_31,   dpi(30000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, BASILISK_V3_PRO, motor_wheel(0x1f)),
    model("Razer Basilisk V3 X HyperSpeed",                     0x00b9, 0, MS_31,   dpi(18000, 5, 0x1f), idle(0x1f), poll(0x1f),                  aa_battery(0x1f), 0x1f, 0x1f, BASILISK_V3_X),
    model("Razer Basilisk X HyperSpeed",                        0x0083, 0, MS_31,   dpi(16000, 5, 0xff), idle(0xff), poll(0xff),                  aa_battery(0xff), 0xff, 0xff, NO),
    model("Razer Cobra",                                        0x00a3, 0, US_800,  dpi(8500, 5, 0xff),  NO,         poll(0xff),                  NO,               0xff, 0xff, COBRA_LIGHTS),
    model("Razer Cobra Pro (Wired)",                            0x00af, 0, MS_31,   dpi(30000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, COBRA_PRO),
    model("Razer Cobra Pro (Wireless)",                         0x00b0, 0, MS_31,   dpi(30000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, COBRA_PRO),
    model("Razer DeathAdder 1800",                              0x0038, 0, US_800,  NO,                  NO,         poll(0xff),                  NO,               0xff, 0xff, ONE_LOGO_LED),
    model("Razer DeathAdder 2000",                              0x004f, 0, US_800,  dpi(2000, 1, 0xff),  NO,         poll(0xff),                  NO,               0xff, 0xff, DEATHADDER_2000_LIGHTS),
    model("Razer DeathAdder 2013",                              0x0037, 0, US_800,  NO,                  NO,         poll(0xff),                  NO,               0xff, 0xff, DEATHADDER_2013),
    model("Razer DeathAdder 3500",                              0x0054, 0, US_800,  dpi(3500, 1, 0xff),  NO,         poll(0xff),                  NO,               0xff, 0xff, DEATHADDER_3500),
    model("Razer DeathAdder Chroma",                            0x0043, 0, US_800,  dpi(10000, 1, 0xff), NO,         poll(0xff),                  NO,               0xff, 0xff, DEATHADDER_CHROMA),
    model("Razer DeathAdder Elite",                             0x005c, 0, US_800,  dpi(16000, 5, 0x3f), NO,         poll(0x3f),                  NO,               0x3f, 0x3f, LOGO_SCROLL_FRAME2_3F),
    model("Razer DeathAdder Essential",                         0x006e, 0, US_800,  dpi(6400, 5, 0xff),  NO,         poll(0xff),                  NO,               0xff, 0xff, DEATHADDER_ESSENTIAL),
    model("Razer DeathAdder Essential (2021)",                  0x0098, 0, US_800,  dpi(6400, 5, 0xff),  NO,         poll(0xff),                  NO,               0xff, 0xff, DEATHADDER_ESSENTIAL_2021),
    model("Razer DeathAdder Essential (White Edition)",         0x0071, 0, US_800,  dpi(6400, 5, 0xff),  NO,         poll(0xff),                  NO,               0xff, 0xff, DEATHADDER_ESSENTIAL),
    model("Razer DeathAdder V2",                                0x0084, 0, US_800,  dpi(20000, 5, 0x3f), NO,         poll(0x3f),                  NO,               0x3f, 0x3f, LOGO_SCROLL_FRAME2_3F),
    model("Razer DeathAdder V2 Lite",                           0x00a1, 0, US_800,  dpi(8500, 5, 0x1f),  NO,         poll(0x1f),                  NO,               0x1f, 0x1f, LOGO_FRAME_1F),
    model("Razer DeathAdder V2 Mini",                           0x008c, 0, US_800,  dpi(8500, 5, 0x3f),  NO,         poll(0x3f),                  NO,               0x3f, 0x3f, LOGO_FRAME_3F),
    model("Razer DeathAdder V2 Pro (Wired)",                    0x007c, 0, MS_59_9, dpi(20000, 5, 0x3f), idle(0xff), poll(0x3f),                  battery(0x3f),    0x3f, 0x3f, LOGO_FRAME_3F),
    model("Razer DeathAdder V2 Pro (Wireless)",                 0x007d, 0, MS_59_9, dpi(20000, 5, 0x3f), idle(0xff), poll(0x3f),                  battery(0x3f),    0x3f, 0x3f, LOGO_FRAME_3F),
    model("Razer DeathAdder V2 X HyperSpeed",                   0x009c, 0, MS_31,   dpi(14000, 5, 0x1f), idle(0x1f), poll(0x1f),                  aa_battery(0x1f), 0x1f, 0x1f, NO),
    model("Razer DeathAdder V3",                                0x00b2, 0, US_800,  dpi(30000, 5, 0x1f), NO,         hyper(RATES_8K, 0x1f, 0x1f), NO,               0x1f, 0x1f, NO),
    model("Razer DeathAdder V3 HyperSpeed (Wired)",             0x00c4, 0, MS_31,   dpi(26000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, NO),
    model("Razer DeathAdder V3 HyperSpeed (Wireless)",          0x00c5, 0, MS_31,   dpi(26000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, NO),
    model("Razer DeathAdder V3 Pro (Wired)",                    0x00b6, 0, MS_31,   dpi(35000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, NO),
    model("Razer DeathAdder V3 Pro (Wired, alt PID)",           0x00c2, 0, MS_31,   dpi(35000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, NO),
    model("Razer DeathAdder V3 Pro (Wireless)",                 0x00b7, 0, MS_31,   dpi(35000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, NO),
    model("Razer DeathAdder V3 Pro (Wireless, alt PID)",        0x00c3, 0, MS_31,   dpi(35000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, NO),
    model("Razer DeathAdder V4 Pro (Wired)",                    0x00be, 0, MS_31,   dpi(45000, 5, 0x1f), idle(0x1f), hyper(RATES_8K, 0x1f, 0x1f), battery(0x1f),    0x1f, 0x1f, NO),
    model("Razer DeathAdder V4 Pro (Wireless)",                 0x00bf, 0, MS_31,   dpi(45000, 5, 0x1f), idle(0x1f), hyper(RATES_8K, 0x1f, 0x1f), battery(0x1f),    0x1f, 0x1f, NO),
    model("Razer Diamondback Chroma",                           0x004c, 0, US_800,  dpi(16000, 1, 0xff), NO,         NO,                          NO,               0xff, 0xff, DIAMONDBACK),
    model("Razer HyperPolling Wireless Dongle",                 0x00b3, 0, MS_59_9, dpi(30000, 5, 0x1f), idle(0x1f), hyper(RATES_8K, 0x1f, 0xff), battery(0x1f),    0x1f, 0x1f, NO),
    model("Razer Imperator 2012",                               0x002f, 0, US_800,  dpi(6400, 1, 0xff),  NO,         poll(0xff),                  NO,               0xff, 0xff, LOGO_SCROLL_LEDS),
    model("Razer Lancehead Tournament Edition",                 0x0060, 0, US_800,  dpi(16000, 5, 0x3f), NO,         poll(0x3f),                  NO,               0x3f, 0x3f, LANCEHEAD),
    model("Razer Lancehead (Wired)",                            0x0059, 0, US_800,  dpi(16000, 5, 0x3f), idle(0xff), poll(0x3f),                  battery(0x3f),    0x3f, 0x3f, LANCEHEAD),
    model("Razer Lancehead (Wireless)",                         0x005a, 0, US_800,  dpi(16000, 5, 0x3f), idle(0xff), poll(0x3f),                  battery(0x3f),    0x3f, 0x3f, LANCEHEAD),
    model("Razer Lancehead Wireless 2018 (Receiver)",           0x006f, 0, MS_31,   dpi(16000, 5, 0x3f), idle(0xff), poll(0x3f),                  battery(0x1f),    0x3f, 0x3f, LANCEHEAD),
    model("Razer Lancehead Wireless 2018 (Wired)",              0x0070, 0, MS_31,   dpi(16000, 5, 0x3f), idle(0xff), poll(0x3f),                  battery(0x1f),    0x3f, 0x3f, LANCEHEAD),
    model("Razer Mamba 2012 (Wired)",                           0x0024, 0, US_800,  dpi(6400, 1, 0xff),  idle(0xff), poll(0xff),                  battery(0xff),    0xff, NO, SCROLL_COLOUR),
    model("Razer Mamba 2012 (Wireless)",                        0x0025, 0, US_800,  dpi(6400, 1, 0xff),  idle(0xff), poll(0xff),                  battery(0xff),    0xff, NO, SCROLL_COLOUR),
    model("Razer Mamba 2015 (Wired)",                           0x0044, 0, US_800,  dpi(16000, 0, 0xff), idle(0xff), poll(0xff),                  battery(0xff),    0xff, 0xff, MAMBA_2015_WIRED),
    model("Razer Mamba 2015 (Wireless)",                        0x0045, 0, US_800,  dpi(16000, 0, 0xff), idle(0xff), poll(0xff),                  battery(0xff),    0xff, 0xff, MAMBA_2015_WIRELESS),
    model("Razer Mamba Elite",                                  0x006c, 0, US_800,  dpi(16000, 5, 0x1f), NO,         poll(0xff),                  NO,               0x1f, 0xff, MAMBA_ELITE),
    model("Razer Mamba Tournament Edition",                     0x0046, 0, US_800,  dpi(16000, 1, 0xff), NO,         NO,                          NO,               0xff, 0xff, MAMBA_TE),
    model("Razer Mamba Wireless 2018 (Receiver)",               0x0072, 0, MS_31,   dpi(16000, 1, 0x3f), idle(0xff), poll(0x3f),                  battery(0x3f),    0x3f, 0x3f, LOGO_SCROLL_FRAME16_3F),
    model("Razer Mamba Wireless 2018 (Wired)",                  0x0073, 0, MS_31,   dpi(16000, 1, 0x3f), idle(0xff), poll(0x3f),                  battery(0x3f),    0x3f, 0x3f, LOGO_SCROLL_FRAME16_3F),
    model("Razer Naga",                                         0x0015, 0, US_800,  NO,                  NO,         poll(0xff),                  NO,               0xff, 0xff, THREE_LEDS),
    model("Razer Naga 2012",                                    0x002e, 0, US_800,  NO,                  NO,         poll(0xff),                  NO,               0xff, 0xff, THREE_LEDS),
    model("Razer Naga 2014",                                    0x0040, 0, US_800,  dpi(8200, 1, 0xff),  NO,         poll(0xff),                  NO,               0xff, 0xff, NO),
    model("Razer Naga Chroma",                                  0x0053, 0, US_800,  dpi(16000, 1, 0xff), NO,         poll(0xff),                  NO,               0xff, 0xff, NAGA_CHROMA_LIGHTS),
    model("Razer Naga Epic",                                    0x001f, 0, US_800,  NO,                  idle(0xff), poll(0xff),                  battery(0xff),    0xff, 0xff, SCROLL_COLOUR),
    model("Razer Naga Epic Chroma",                             0x003e, 0, US_800,  dpi(8200, 1, 0xff),  idle(0xff), poll(0xff),                  battery(0xff),    0xff, 0xff, NAGA_EPIC_CHROMA),
    model("Razer Naga Epic Chroma Dock",                        0x003f, 0, US_800,  dpi(8200, 1, 0xff),  idle(0xff), poll(0xff),                  battery(0xff),    0xff, 0xff, NAGA_EPIC_CHROMA),
    model("Razer Naga Hex",                                     0x0041, 0, US_800,  NO,                  NO,         poll(0xff),                  NO,               0xff, 0xff, LOGO_SCROLL_LEDS),
    model("Razer Naga Hex (Red)",                               0x0036, 0, US_800,  NO,                  NO,         poll(0xff),                  NO,               0xff, 0xff, LOGO_SCROLL_LEDS),
    model("Razer Naga Hex V2",                                  0x0050, 0, US_800,  dpi(16000, 1, 0x3f), NO,         poll(0x3f),                  NO,               0x3f, 0x3f, NAGA_HEX_V2_LIGHTS),
    model("Razer Naga Left-Handed Edition 2020",                0x008d, 0, US_800,  dpi(20000, 1, 0x1f), NO,         poll(0x1f),                  NO,               0x1f, 0x1f, NAGA_LEFT_HANDED),
    model("Razer Naga Pro (Wired)",                             0x008f, 0, US_800,  dpi(20000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, NAGA_PRO_LIGHTS),
    model("Razer Naga Pro (Wireless)",                          0x0090, 0, MS_31,   dpi(20000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, NAGA_PRO_LIGHTS),
    model("Razer Naga Trinity",                                 0x0067, 0, US_800,  dpi(16000, 1, 0xff), NO,         poll(0xff),                  NO,               0xff, 0xff, TRINITY_LIGHTS),
    model("Razer Naga V2 HyperSpeed (Receiver)",                0x00b4, 0, MS_31,   dpi(30000, 5, 0x1f), idle(0x1f), poll(0x1f),                  aa_battery(0x1f), 0x1f, 0x1f, NO),
    model("Razer Naga V2 Pro (Wired)",                          0x00a7, 0, MS_31,   dpi(30000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, NAGA_V2_PRO_LIGHTS),
    model("Razer Naga V2 Pro (Wireless)",                       0x00a8, 0, MS_31,   dpi(30000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, NAGA_V2_PRO_LIGHTS),
    model("Razer Naga X",                                       0x0096, 3, US_800,  dpi(18000, 5, 0x1f), NO,         poll(0x1f),                  NO,               0x1f, 0x08, NAGA_X),
    model("Razer Orochi 2011",                                  0x0013, 0, US_800,  NO,                  NO,         NO,                          NO,               NO,   NO, NO),
    model("Razer Orochi 2013",                                  0x0039, 0, US_800,  dpi(6400, 1, 0xff),  NO,         poll(0xff),                  NO,               0xff, 0xff, ONE_SCROLL_LED),
    model("Razer Orochi Chroma",                                0x0048, 0, US_800,  dpi(8200, 1, 0xff),  idle(0xff), poll(0xff),                  NO,               0xff, 0xff, OROCHI_CHROMA_LIGHTS),
    model("Razer Orochi V2 (Bluetooth)",                        0x0095, 0, MS_400,  dpi(18000, 5, 0x1f), idle(0xff), poll(0x1f),                  aa_battery(0x1f), 0x1f, 0x1f, NO),
    model("Razer Orochi V2 (Receiver)",                         0x0094, 0, MS_400,  dpi(18000, 5, 0x1f), idle(0xff), poll(0x1f),                  aa_battery(0x1f), 0x1f, 0x1f, NO),
    model("Razer Ouroboros 2012",                               0x0032, 0, US_800,  dpi(8200, 1, 0xff),  idle(0xff), poll(0xff),                  battery(0xff),    0xff, 0xff, OUROBOROS),
    model("Razer Pro Click Mini (Receiver)",                    0x009a, 0, MS_31,   dpi(12000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, NO),
    model("Razer Pro Click (Receiver)",                         0x0077, 0, MS_31,   dpi(16000, 5, 0x1f), idle(0xff), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, NO),
    model("Razer Pro Click V2 Vertical Edition (Wired)",        0x00c7, 0, MS_31,   dpi(30000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, PRO_CLICK_V2),
    model("Razer Pro Click V2 Vertical Edition (Wireless)",     0x00c8, 0, MS_31,   dpi(30000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, PRO_CLICK_V2),
    model("Razer Pro Click V2 (Wired)",                         0x00d0, 0, MS_31,   dpi(30000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, PRO_CLICK_V2),
    model("Razer Pro Click V2 (Wireless)",                      0x00d1, 0, MS_31,   dpi(30000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, PRO_CLICK_V2),
    model("Razer Pro Click (Wired)",                            0x0080, 0, MS_31,   dpi(16000, 5, 0x1f), idle(0xff), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, NO),
    model("Razer Taipan",                                       0x0034, 0, US_800,  dpi(8200, 1, 0xff),  NO,         poll(0xff),                  NO,               0xff, 0xff, LOGO_SCROLL_LEDS),
    model("Razer Viper",                                        0x0078, 0, US_800,  dpi(16000, 5, 0xff), NO,         poll(0xff),                  NO,               0xff, 0xff, LOGO_FRAME_3F),
    model("Razer Viper 8KHz",                                   0x0091, 0, US_800,  dpi(20000, 5, 0xff), NO,         hyper(RATES_8K, 0x1f, 0xff), NO,               0xff, 0xff, VIPER_8KHZ),
    model("Razer Viper Mini",                                   0x008a, 0, US_800,  dpi(8500, 5, 0xff),  NO,         poll(0xff),                  NO,               0xff, 0xff, LOGO_FRAME_3F),
    model("Razer Viper Mini SE (Wired)",                        0x009e, 0, MS_59_9, dpi(30000, 5, 0x1f), idle(0x1f), hyper(RATES, 0x1f, 0x1f),    battery(0x1f),    0x1f, 0x1f, NO),
    model("Razer Viper Mini SE (Wireless)",                     0x009f, 0, MS_59_9, dpi(30000, 5, 0x1f), idle(0x1f), hyper(RATES_8K, 0x1f, 0x1f), battery(0x1f),    0x1f, 0x1f, NO),
    model("Razer Viper Ultimate (Wired)",                       0x007a, 0, MS_59_9, dpi(20000, 5, 0xff), idle(0xff), poll(0xff),                  battery(0xff),    0xff, 0xff, LOGO_FRAME_3F),
    model("Razer Viper Ultimate (Wireless)",                    0x007b, 0, MS_59_9, dpi(20000, 5, 0xff), idle(0xff), poll(0xff),                  battery(0xff),    0xff, 0xff, LOGO_FRAME_3F),
    model("Razer Viper V2 Pro (Wired)",                         0x00a5, 0, MS_31,   dpi(30000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, NO),
    model("Razer Viper V2 Pro (Wireless)",                      0x00a6, 0, MS_31,   dpi(30000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, NO),
    model("Razer Viper V3 HyperSpeed",                          0x00b8, 0, MS_59_9, dpi(30000, 5, 0x1f), idle(0x1f), poll(0x1f),                  aa_battery(0x1f), 0x1f, 0x1f, NO),
    model("Razer Viper V3 Pro (Wired)",                         0x00c0, 0, MS_31,   dpi(35000, 5, 0x1f), idle(0x1f), poll(0x1f),                  battery(0x1f),    0x1f, 0x1f, NO),
    model("Razer Viper V3 Pro (Wireless)",                      0x00c1, 0, MS_59_9, dpi(35000, 5, 0x1f), idle(0x1f), hyper(RATES_8K, 0x1f, 0x1f), battery(0x1f),    0x1f, 0x1f, NO),
};
// clang-format on

}  // namespace

// Gives the whole table in row order, which is also the order in which models are tried when no
// device is named. The view stays valid for the whole run, so callers may keep it or pointers to
// its elements.
std::span<const DeviceSpec> catalogue() {
    // The array converts to a span that refers to it, so no row is copied.
    return CATALOGUE;
}

// Drops a closing bracket that only tells how the mouse is connected, so the wired and wireless
// rows of one mouse yield the same name. "M Pro (Wired, alt PID)" becomes "M Pro", while a bracket
// that names an edition, such as "(2021)" or "(Red)", is part of the name and stays. The result is
// a view into the argument's text and lives only as long as that text.
std::string_view mouse_name(std::string_view model_name) {
    // Names without a bracket at the end are returned whole, and so is an empty name, for which
    // ends_with is false.
    if (!model_name.ends_with(')')) return model_name;
    // The search runs from the end, so an earlier bracket in the name is left alone. The space is
    // part of the pattern, which keeps it off the end of the shortened name: in "M Pro (Wired)"
    // the match is at 5, just after "M Pro".
    const std::size_t open = model_name.rfind(" (");
    // A name like "M(Wired)" ends in a bracket but has no space before it. Without this return,
    // npos + 2 would wrap round to 1 and the code below would take "(Wired)" for the words.
    if (open == std::string_view::npos) return model_name;
    // Starts after the two matched characters. The name is known to end in ')', so at least that
    // character is left here and remove_suffix has something to remove.
    std::string_view words = model_name.substr(open + 2);
    words.remove_suffix(1);
    // Each pass checks one word and cuts it off the front, so the loop ends once every word has
    // been accepted. An empty bracket, "M ()", never enters it and is dropped like a connection
    // note.
    while (!words.empty()) {
        const std::size_t comma = words.find(", ");
        // When there is no further comma, comma is npos and substr takes all that is left, so the
        // last word needs no case of its own.
        const std::string_view word = words.substr(0, comma);
        // Words must match exactly, letter case included, and one unknown word keeps the whole
        // bracket: "(Wired, Red)" is not shortened to "(Red)". A row that brings in a new
        // connection word needs it added here, or its name will no longer match that of its twin.
        if (word != "Wired" && word != "Wireless" && word != "Receiver" && word != "Bluetooth" &&
            word != "alt PID") {
            return model_name;
        }
        // For "Wired, alt PID" the comma is at 5, so the next pass starts at 7 with "alt PID";
        // that one has no comma and leaves an empty view, which ends the loop. The npos test is
        // needed because npos + 2 wraps to 1, and "lt PID" would then be checked as another word
        // and refused.
        words = comma == std::string_view::npos ? std::string_view{} : words.substr(comma + 2);
    }
    // Every word was a connection note, so the name ends just before the space that precedes the
    // bracket.
    return model_name.substr(0, open);
}

// Tells whether the model has a DPI stage list, which is a narrower question than whether it has a
// DPI group. Rows 0x0044 and 0x0045 have a group with max_stages 0 and give false, though their
// resolution can be set; a row with 1 stage gives true.
bool has_stage_commands(const DeviceSpec& spec) {
    // The group is tested first because reading max_stages through an empty optional is undefined
    // behaviour; a row with NO for DPI stops at the first half and gives false.
    return spec.dpi && spec.dpi->max_stages != 0;
}

// Finds the row for a vendor and product id pair, or null when the table has none, which the
// caller must test before use. Only the ids are compared: a mouse offers several HID interfaces
// under the same pair, so whoever picks one must still match it against the row's interface, which
// is 3 for 0x0099 and 0 for most others. The pointer leads into the table, must not be freed and
// never goes stale.
const DeviceSpec* find_spec(std::uint16_t vid, std::uint16_t pid) {
    // The rows are sorted by name and not by product id, so the ids cannot be searched by halving
    // and the walk goes row by row. Should two rows share a pair, the first would hide the second.
    for (const DeviceSpec& spec : CATALOGUE) {
        // The loop variable has to stay a reference: its address is that of the table row, whereas
        // a copy would be gone on return and leave the caller a dangling pointer.
        if (spec.vid == vid && spec.pid == pid) return &spec;
    }
    // Any other vendor's device ends here too, since every row carries the same vendor id.
    return nullptr;
}

}  // namespace orlix::hid
