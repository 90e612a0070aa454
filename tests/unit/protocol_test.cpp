// The bytes of every setting request and the reading of every answer, without a device.

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "orlix/hid/protocol.hpp"

namespace orlix::hid {

// Readable failure output for the two value types compared below.
void PrintTo(const Report& r, std::ostream* os) {
    *os << fmt::format("txn={:02x} class={:02x} cmd={:02x} size={} args=[{:02x}] echoed={}",
                       r.transaction_id, r.command_class, r.command_id, r.data_size,
                       fmt::join(r.arguments, " "), r.echoed);
}
// GoogleTest finds PrintTo through argument-dependent lookup, so both overloads have to sit in the
// namespace of the types they print. In the anonymous namespace below they would not be found, and
// a failed comparison would fall back to the library's generic output.
void PrintTo(const DeviceError& e, std::ostream* os) {
    *os << e.debug();
}

}  // namespace orlix::hid

using namespace orlix::hid;

namespace {

// 250 is left out on purpose of the tests below: asking FULL for 250 Hz has to fail because the
// rate is not in this list.
constexpr std::array<std::uint16_t, 3> RATES{125, 500, 1000};
// A class 0x0F zone: its effects and its brightness under one id.
constexpr Zone x_zone(std::string_view name, std::uint8_t led, EffectMask effects,
                      std::uint8_t txn) {
    // One transaction id goes to the effects and to both ids of the brightness entry, so a zone
    // built here sends its effect, brightness write and brightness read under the same id. Zones
    // that need different ids, such as MATRIX, are written out by hand.
    return {name,
            led,
            {EffectGroup{effects, LightingCommands::Extended, txn, std::nullopt}},
            BrightnessSpec{BrightnessCommands::Extended, txn, txn, std::nullopt}};
}

// One bit per effect, numbered as effect_code() numbers them: 0x7f sets bits 0 to 6, that is none
// (0) to reactive (6), and leaves out wave (7), blink (8) and on (9).
constexpr EffectMask SEVEN_EFFECTS = 0x7f;  // none up to reactive
// Bits 1 and 2, the codes of static and spectrum. Bit 0 is clear, which is why even "none" is
// refused for these zones in RefusalsAndTheirOrder.
constexpr EffectMask STATIC_SPECTRUM = 0x06;
// The two LED ids differ so that a request built for the wrong zone shows in argument 1: 0x04 for
// the logo, 0x01 for the scroll wheel.
constexpr std::array<Zone, 2> ZONES{x_zone("Logo", 0x04, SEVEN_EFFECTS, 0x2f),
                                    x_zone("Scroll", 0x01, SEVEN_EFFECTS, 0x2f)};
// Same LEDs as ZONES, but with the shorter effect mask and another transaction id.
constexpr std::array<Zone, 2> TWO_EFFECT_ZONES{x_zone("Logo", 0x04, STATIC_SPECTRUM, 0x3f),
                                               x_zone("Scroll", 0x01, STATIC_SPECTRUM, 0x3f)};
// Static through a frame row of three LEDs; brightness under another id than the frame.
constexpr std::array<Zone, 1> MATRIX{
    Zone{"Matrix",
         0x00,
         {EffectGroup{0x02, LightingCommands::FrameStatic, 0x1f, std::nullopt}},
         BrightnessSpec{BrightnessCommands::Extended, 0x3f, 0x3f, std::nullopt}}};

// Every group, each with a transaction id of its own, so that a mix-up of groups shows.
const DeviceSpec FULL{"Full",
                      0x1532,
                      0x00be,
                      0,
                      DpiSpec{100, 45000, 5, 0x1f},
                      IdleSpec{60, 900, 0x3f},
                      PollingSpec{RATES, 0x08},
                      LightingSpec{ZONES, 0, std::nullopt},
                      BatterySpec{0x4f},
                      0x5f,
                      0x6f};
// Every rate the HyperPolling commands have a code for, except 250. The gap lets a test prove that
// a known code alone is not enough: the model's own list decides.
constexpr std::array<std::uint16_t, 6> RATES_8K{125, 500, 1000, 2000, 4000, 8000};

// Works on a copy, so FULL keeps its standard polling commands. The results are namespace-scope
// constants built from FULL; that works because objects in one source file are initialised in the
// order of their definitions, so FULL has to stay above them.
DeviceSpec with_polling(const DeviceSpec& base, PollingSpec polling) {
    DeviceSpec spec = base;
    spec.polling = polling;
    return spec;
}

// HyperPolling models, each write request with a transaction id of its own.
const DeviceSpec HYPER = with_polling(FULL, {RATES_8K, 0x07, PollingCommands::HyperPolling, 0x17});
// Uses the two-request commands with a list that ends at 1000. Asking it for 2000 must therefore
// be refused, although HYPER accepts that rate with the same commands.
const DeviceSpec HYPER_1K = with_polling(FULL, {RATES, 0x1f, PollingCommands::HyperPolling, 0xff});

// Has no setting group at all, so each setting request on it must come back as not supported,
// whatever value is passed. Only the last two fields, the ids of the firmware and serial reads,
// are filled.
const DeviceSpec BARE{"Bare",       0x1532,       0x0020,       0,    std::nullopt, std::nullopt,
                      std::nullopt, std::nullopt, std::nullopt, 0xff, 0xff};
// Its DPI group has a stage limit of 1 and a top value of 30000, both lower than FULL's, so the
// tests can tell limits taken from the spec from limits fixed in the code.
const DeviceSpec ONE_STAGE{"One stage",
                           0x1532,
                           0x0064,
                           0,
                           DpiSpec{100, 30000, 1, 0xff},
                           std::nullopt,
                           std::nullopt,
                           std::nullopt,
                           std::nullopt,
                           0xff,
                           0xff};
// DPI, but no stage commands.
const DeviceSpec NO_STAGES = [] {
    // Only the stage limit changes; the DPI group itself stays present. This separates "no DPI
    // group" from "DPI without stages": with a limit of 0 a stage request has to be refused as not
    // supported, not as a stage count out of range.
    DeviceSpec spec = ONE_STAGE;
    spec.dpi->max_stages = 0;
    return spec;
}();
// Lighting is its only group, and its zones carry just static and spectrum. It serves to check
// that an effect missing from a zone's mask is refused even though the model has lighting.
const DeviceSpec TWO_EFFECTS{
    "Two effects", 0x1532,       0x0084,       0,
    std::nullopt,  std::nullopt, std::nullopt, LightingSpec{TWO_EFFECT_ZONES, 0, std::nullopt},
    std::nullopt,  0x3f,         0x3f};
// The 3 is the number of LEDs in the frame row. It shows in the expected static request as last
// column 0x02, three copies of the colour and a size of 14, which is 5 leading bytes plus 3 times
// 3.
const DeviceSpec TRINITY{
    "Trinity",    0x1532,       0x0067,       0,
    std::nullopt, std::nullopt, std::nullopt, LightingSpec{MATRIX, 3, std::nullopt},
    std::nullopt, 0xff,         0xff};

// An old model without the identity reads, and one on AA cells without a charging read.
const DeviceSpec NO_IDENTITY{"No identity", 0x1532,       0x0013,       0,
                             std::nullopt,  std::nullopt, std::nullopt, std::nullopt,
                             std::nullopt,  std::nullopt, std::nullopt};
// The false in the battery group marks a model without a charging read; get_battery_requests must
// then leave that request empty while still building the level and threshold reads.
const DeviceSpec AA_CELLS{"AA cells",
                          0x1532,
                          0x0094,
                          0,
                          std::nullopt,
                          std::nullopt,
                          std::nullopt,
                          std::nullopt,
                          BatterySpec{0x1f, false},
                          0x1f,
                          0x1f};

// References to the zones FULL is built from, so the tests pass the same zone objects that its
// lighting group was given.
constexpr const Zone& LOGO = ZONES[0];
constexpr const Zone& SCROLL = ZONES[1];
// All six colour bytes of C1 and C2 differ, so a swapped channel or a swapped pair of colours
// changes the expected bytes.
constexpr Rgb C1{0x11, 0x22, 0x33};
constexpr Rgb C2{0x44, 0x55, 0x66};

// Builds an expected report. The declared size is given apart from the bytes, because many
// requests announce more than they fill: a DPI write declares 7 and the 45000 case lists five.
// Bytes not listed stay as Report::request() left them. The list must not be longer than the
// argument array.
Report request(std::uint8_t txn, std::uint8_t cls, std::uint8_t cmd, std::uint8_t size,
               std::initializer_list<std::uint8_t> args = {}) {
    Report r = Report::request(txn, cls, cmd, size);
    std::copy(args.begin(), args.end(), r.arguments.begin());
    return r;
}

// Builds a device answer from its argument bytes, starting at index 0. Only the status and the
// arguments are set; the class, command and transaction id keep their defaults, so the readers
// tested with it have to work from the arguments alone.
Report answer(std::initializer_list<std::uint8_t> args) {
    Report r;
    r.status = 0x02;
    std::copy(args.begin(), args.end(), r.arguments.begin());
    return r;
}

// Turns a result into something that can be compared safely in a table: an accepted request gives
// an empty optional, which equals no DeviceError, so the check fails cleanly instead of asking a
// successful result for its error.
template <class T>
std::optional<DeviceError> error_of(const Result<T>& r) {
    if (r) return std::nullopt;
    return r.error();
}

// The message is part of what is compared, so rewording an error in the protocol code breaks these
// tests.
DeviceError invalid(const char* message) {
    return DeviceError::invalid_argument(message);
}
const DeviceError NOT_SUPPORTED = DeviceError::command_not_supported();

}  // namespace

// Compares whole reports, so a wrong id, command, declared size, echo count or a stray argument
// byte fails a case just as a wrong value does.
TEST(Protocol, RequestBytes) {
    // X and Y of the second stage differ, 800 (0x0320) and 1600 (0x0640), so that swapped axes
    // would show in the bytes.
    const std::vector<DpiStage> two{{400, 400}, {800, 1600}};
    const std::vector<DpiStage> five{{100, 100}, {200, 200}, {300, 300}, {400, 400}, {500, 500}};
    // Touches both ends of ONE_STAGE's range at once: X is the maximum, 30000 (0x7530), and Y the
    // minimum, 100 (0x0064).
    const std::vector<DpiStage> one{{30000, 100}};
    // The result is stored as it came, success or error, because the requests are built while the
    // table is. The loop below sorts out failures under the name of the case.
    struct Case {
        const char* what;
        Result<Report> got;
        Report want;
    };
    // Values go out high byte first: 45000 is 0xafc8, sent as 0xaf, 0xc8. A read uses the write's
    // command with the top bit set, such as 0x05 and 0x85. A stage write declares 38 bytes
    // whatever the count: 3 leading bytes plus five records of 7, each with a number from 0, X, Y
    // and two zeros. The active stage counts from 1. Threshold 10 becomes 10 * 255 / 100 = 25.5,
    // rounded to 0x1a.
    const Case cases[] = {
        // Reads that name a target expect their answers to repeat it.
        {"dpi read", get_dpi_request(FULL), request(0x1f, 0x04, 0x85, 7, {0x01}).echoing(1)},
        {"dpi 800", set_dpi_request(FULL, 800),
         request(0x1f, 0x04, 0x05, 7, {0x01, 0x03, 0x20, 0x03, 0x20, 0x00, 0x00})},
        {"dpi 45000", set_dpi_request(FULL, 45000),
         request(0x1f, 0x04, 0x05, 7, {0x01, 0xaf, 0xc8, 0xaf, 0xc8})},
        {"dpi at the minimum", set_dpi_request(FULL, 100),
         request(0x1f, 0x04, 0x05, 7, {0x01, 0x00, 0x64, 0x00, 0x64})},
        {"stages read", get_dpi_stages_request(FULL),
         request(0x1f, 0x04, 0x86, 38, {0x01}).echoing(1)},
        {"two stages, active 2", set_dpi_stages_request(FULL, 2, two),
         request(0x1f, 0x04, 0x06, 38,
                 {0x01, 0x02, 0x02,                          //
                  0x00, 0x01, 0x90, 0x01, 0x90, 0x00, 0x00,  //
                  0x01, 0x03, 0x20, 0x06, 0x40, 0x00, 0x00})},
        {"five stages, active 5", set_dpi_stages_request(FULL, 5, five),
         request(0x1f, 0x04, 0x06, 38, {0x01, 0x05, 0x05,                          //
                                        0x00, 0x00, 0x64, 0x00, 0x64, 0x00, 0x00,  //
                                        0x01, 0x00, 0xc8, 0x00, 0xc8, 0x00, 0x00,  //
                                        0x02, 0x01, 0x2c, 0x01, 0x2c, 0x00, 0x00,  //
                                        0x03, 0x01, 0x90, 0x01, 0x90, 0x00, 0x00,  //
                                        0x04, 0x01, 0xf4, 0x01, 0xf4, 0x00, 0x00})},
        {"one stage at both limits", set_dpi_stages_request(ONE_STAGE, 1, one),
         request(0xff, 0x04, 0x06, 38,
                 {0x01, 0x01, 0x01, 0x00, 0x75, 0x30, 0x00, 0x64, 0x00, 0x00})},
        {"polling read", get_polling_rate_request(FULL), request(0x08, 0x00, 0x85, 1)},
        {"HyperPolling read", get_polling_rate_request(HYPER), request(0x07, 0x00, 0xc0, 1)},
        {"idle read", get_idle_timeout_request(FULL), request(0x3f, 0x07, 0x83, 2)},
        {"idle 300", set_idle_timeout_request(FULL, 300),
         request(0x3f, 0x07, 0x03, 2, {0x01, 0x2c})},
        {"idle 60", set_idle_timeout_request(FULL, 60), request(0x3f, 0x07, 0x03, 2, {0x00, 0x3c})},
        {"idle 900", set_idle_timeout_request(FULL, 900),
         request(0x3f, 0x07, 0x03, 2, {0x03, 0x84})},
        {"threshold 10", set_low_battery_threshold_request(FULL, 10),
         request(0x4f, 0x07, 0x01, 1, {0x1a})},
        {"firmware", get_firmware_request(FULL), request(0x5f, 0x00, 0x81, 2)},
        {"serial", get_serial_request(FULL), request(0x6f, 0x00, 0x82, 22)},
        {"brightness write", set_brightness_request(FULL, LOGO, 200),
         request(0x2f, 0x0f, 0x04, 3, {0x01, 0x04, 200})},
        {"brightness read", get_brightness_request(FULL, SCROLL),
         request(0x2f, 0x0f, 0x84, 3, {0x01, 0x01}).echoing(2)},
        {"brightness write, Naga Trinity", set_brightness_request(TRINITY, MATRIX[0], 0),
         request(0x3f, 0x0f, 0x04, 3, {0x01, 0x00, 0x00})},
        {"brightness read, Naga Trinity", get_brightness_request(TRINITY, MATRIX[0]),
         request(0x3f, 0x0f, 0x84, 3, {0x01, 0x00}).echoing(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The result must hold a report before it is dereferenced. An ASSERT leaves the whole test
        // function, so the cases after a failed one are not run.
        ASSERT_TRUE(c.got.ok()) << c.got.error().debug();
        EXPECT_EQ(*c.got, c.want);
    }

    // The spec is held by reference, so the table must refer to the namespace-scope specs and not
    // to temporaries.
    struct Battery {
        const DeviceSpec& spec;
        std::optional<Report> charging;
    };
    const Battery batteries[] = {
        {FULL, request(0x4f, 0x07, 0x84, 2)},
        {AA_CELLS, std::nullopt},  // never charges: no charging read is sent
    };
    for (const Battery& b : batteries) {
        SCOPED_TRACE(b.spec.name);
        // Level, charging and threshold reads share the id of the battery group: 0x4f for FULL,
        // 0x1f for AA_CELLS.
        const std::uint8_t txn = b.spec.battery->txn;
        const auto battery = get_battery_requests(b.spec);
        ASSERT_TRUE(battery.ok());
        EXPECT_EQ(battery->level, request(txn, 0x07, 0x80, 2));
        // Compares two optionals: an empty one equals only another empty one, so a charging read
        // built for AA_CELLS would fail here, and so would a missing one for FULL.
        EXPECT_EQ(battery->charging, b.charging);
        EXPECT_EQ(battery->threshold, request(txn, 0x07, 0x81, 1));
    }
}

// Many rows break more than one rule at once, and the expected error tells which check has to come
// first. Reordering the checks in the protocol code therefore fails here even if each request is
// still refused.
TEST(Protocol, RefusalsAndTheirOrder) {
    const std::vector<DpiStage> none;
    const std::vector<DpiStage> one{{800, 800}};
    const std::vector<DpiStage> two{{400, 400}, {800, 1600}};
    const std::vector<DpiStage> six(6, DpiStage{800, 800});
    // The bad value sits in the second stage while stage 1 is the active one, so checking only the
    // first or only the active stage would let this list through.
    const std::vector<DpiStage> low_x{{800, 800}, {99, 800}};
    // X is valid and Y is one above FULL's maximum, which proves that both axes are checked.
    const std::vector<DpiStage> high_y{{800, 45001}};
    // An empty "got" means the request was accepted, which is a failure in this table.
    struct Case {
        const char* what;
        std::optional<DeviceError> got;
        DeviceError want;
    };
    // Values stand right next to the limits: 99 and 45001 against 100 to 45000, 59 and 901 against
    // 60 to 900, 101 against 100. The same number can be right on one model and wrong on another:
    // 30001 is inside FULL's range but refused for ONE_STAGE.
    const Case cases[] = {
        // A missing group wins over every value check.
        {"dpi read, no group", error_of(get_dpi_request(BARE)), NOT_SUPPORTED},
        {"dpi 0, no group", error_of(set_dpi_request(BARE, 0)), NOT_SUPPORTED},
        {"stages read, no group", error_of(get_dpi_stages_request(BARE)), NOT_SUPPORTED},
        {"empty stages, no group", error_of(set_dpi_stages_request(BARE, 0, none)), NOT_SUPPORTED},
        {"stages read, no stage commands", error_of(get_dpi_stages_request(NO_STAGES)),
         NOT_SUPPORTED},
        {"one stage, no stage commands", error_of(set_dpi_stages_request(NO_STAGES, 1, one)),
         NOT_SUPPORTED},
        {"polling read, no group", error_of(get_polling_rate_request(BARE)), NOT_SUPPORTED},
        {"polling 250, no group", error_of(set_polling_rate_requests(BARE, 250)), NOT_SUPPORTED},
        {"idle read, no group", error_of(get_idle_timeout_request(BARE)), NOT_SUPPORTED},
        {"idle 0, no group", error_of(set_idle_timeout_request(BARE, 0)), NOT_SUPPORTED},
        {"battery read, no group", error_of(get_battery_requests(BARE)), NOT_SUPPORTED},
        {"firmware, no such read", error_of(get_firmware_request(NO_IDENTITY)), NOT_SUPPORTED},
        {"serial, no such read", error_of(get_serial_request(NO_IDENTITY)), NOT_SUPPORTED},
        {"threshold 255, no group", error_of(set_low_battery_threshold_request(BARE, 255)),
         NOT_SUPPORTED},
        {"brightness write, no lighting", error_of(set_brightness_request(BARE, LOGO, 1)),
         NOT_SUPPORTED},
        {"brightness read, no lighting", error_of(get_brightness_request(BARE, LOGO)),
         NOT_SUPPORTED},
        {"effect, no lighting", error_of(set_effect_requests(BARE, LOGO, effect::None{})),
         NOT_SUPPORTED},
        {"effect not in the list",
         error_of(set_effect_requests(TWO_EFFECTS, TWO_EFFECT_ZONES[0], effect::None{})),
         NOT_SUPPORTED},
        {"spectrum on the Naga Trinity",
         error_of(set_effect_requests(TRINITY, MATRIX[0], effect::Spectrum{})), NOT_SUPPORTED},
        {"reactive on the Naga Trinity",
         error_of(set_effect_requests(TRINITY, MATRIX[0], effect::Reactive{2, C1})), NOT_SUPPORTED},

        {"dpi 99", error_of(set_dpi_request(FULL, 99)),
         invalid("DPI out of range for this device")},
        {"dpi 45001", error_of(set_dpi_request(FULL, 45001)),
         invalid("DPI out of range for this device")},
        {"dpi 30001 on a 30000 model", error_of(set_dpi_request(ONE_STAGE, 30001)),
         invalid("DPI out of range for this device")},

        // Stage checks: count, then active number, then values.
        {"no stages, active 0", error_of(set_dpi_stages_request(FULL, 0, none)),
         invalid("stage count out of range")},
        {"two stages on a one-stage model", error_of(set_dpi_stages_request(ONE_STAGE, 1, two)),
         invalid("stage count out of range")},
        {"six stages", error_of(set_dpi_stages_request(FULL, 1, six)),
         invalid("stage count out of range")},
        {"active 3 of 2", error_of(set_dpi_stages_request(FULL, 3, two)),
         invalid("active stage out of range")},
        {"active 0", error_of(set_dpi_stages_request(FULL, 0, one)),
         invalid("active stage out of range")},
        {"active 3 of 2 with a bad value", error_of(set_dpi_stages_request(FULL, 3, low_x)),
         invalid("active stage out of range")},
        {"stage X 99", error_of(set_dpi_stages_request(FULL, 1, low_x)),
         invalid("stage DPI out of range")},
        {"stage Y 45001", error_of(set_dpi_stages_request(FULL, 1, high_y)),
         invalid("stage DPI out of range")},

        {"polling 250", error_of(set_polling_rate_requests(FULL, 250)),
         invalid("polling rate not supported by this device")},
        {"polling 0", error_of(set_polling_rate_requests(FULL, 0)),
         invalid("polling rate not supported by this device")},
        {"polling 2000 with the standard commands", error_of(set_polling_rate_requests(FULL, 2000)),
         invalid("polling rate not supported by this device")},
        // 250 Hz has a HyperPolling code, but no model offers it.
        {"HyperPolling 250", error_of(set_polling_rate_requests(HYPER, 250)),
         invalid("polling rate not supported by this device")},
        {"HyperPolling 16000", error_of(set_polling_rate_requests(HYPER, 16000)),
         invalid("polling rate not supported by this device")},
        {"HyperPolling 2000 on a model up to 1000",
         error_of(set_polling_rate_requests(HYPER_1K, 2000)),
         invalid("polling rate not supported by this device")},
        {"idle 59", error_of(set_idle_timeout_request(FULL, 59)),
         invalid("idle seconds out of range")},
        {"idle 901", error_of(set_idle_timeout_request(FULL, 901)),
         invalid("idle seconds out of range")},
        {"threshold 101", error_of(set_low_battery_threshold_request(FULL, 101)),
         invalid("threshold percent must be 0..=100")},
        {"threshold 255", error_of(set_low_battery_threshold_request(FULL, 255)),
         invalid("threshold percent must be 0..=100")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stops before the empty optional would be dereferenced when a request was wrongly
        // accepted.
        ASSERT_TRUE(c.got.has_value()) << "was accepted";
        EXPECT_EQ(*c.got, c.want);
    }
}

// Covers each rate offered by the three polling specs: the standard commands with one request, the
// HyperPolling ones with two.
TEST(Protocol, PollingWrites) {
    struct Case {
        const DeviceSpec& spec;
        std::uint16_t hz;
        // The number and order of the requests count: one for the standard commands, two for
        // HyperPolling, with first argument 0x00 and then 0x01.
        std::vector<Report> want;
    };
    // A HyperPolling write: argument 0 counts the two requests, argument 1 is the rate code.
    auto hyper = [](std::uint8_t first_txn, std::uint8_t second_txn, std::uint8_t code) {
        // Both requests carry the same rate code and differ only in argument 0 and the transaction
        // id. The two ids differ in HYPER and HYPER_1K, so using one of them twice would be
        // noticed.
        return std::vector<Report>{request(first_txn, 0x00, 0x40, 2, {0x00, code}),
                                   request(second_txn, 0x00, 0x40, 2, {0x01, code})};
    };
    // The codes are divisors of the top rate. Standard: 1000 / Hz, so 500 gives 0x02 and 125 gives
    // 0x08. HyperPolling: 8000 / Hz, so 1000 gives 0x08, 500 gives 0x10 and 125 gives 0x40. The
    // same byte 0x08 thus means 125 Hz in one set and 1000 Hz in the other.
    const Case cases[] = {
        {FULL, 1000, {request(0x08, 0x00, 0x05, 1, {0x01})}},
        {FULL, 500, {request(0x08, 0x00, 0x05, 1, {0x02})}},
        {FULL, 125, {request(0x08, 0x00, 0x05, 1, {0x08})}},
        {HYPER, 8000, hyper(0x07, 0x17, 0x01)},
        {HYPER, 4000, hyper(0x07, 0x17, 0x02)},
        {HYPER, 2000, hyper(0x07, 0x17, 0x04)},
        {HYPER, 1000, hyper(0x07, 0x17, 0x08)},
        {HYPER, 500, hyper(0x07, 0x17, 0x10)},
        {HYPER, 125, hyper(0x07, 0x17, 0x40)},
        {HYPER_1K, 1000, hyper(0x1f, 0xff, 0x08)},
        {HYPER_1K, 500, hyper(0x1f, 0xff, 0x10)},
        {HYPER_1K, 125, hyper(0x1f, 0xff, 0x40)},
    };
    for (const Case& c : cases) {
        // The rate alone would not name the case, as 1000, 500 and 125 occur for all three specs.
        // The ids 0x08, 0x07 and 0x1f tell them apart.
        SCOPED_TRACE(fmt::format("txn {:#04x}, {} Hz", c.spec.polling->txn, c.hz));
        const auto got = set_polling_rate_requests(c.spec, c.hz);
        ASSERT_TRUE(got.ok()) << got.error().debug();
        // Copying the returned range into a vector compares length, order and content in one step.
        EXPECT_EQ(std::vector<Report>(got->begin(), got->end()), c.want);
    }
}

// Covers the class 0x0F effect requests on hand-made specs: the plain layout, the clamping of the
// reactive speed and the static colour sent through a frame row.
TEST(Protocol, EffectRequests) {
    struct Case {
        const char* what;
        const DeviceSpec& spec;
        Zone zone;
        Effect effect;
        std::vector<Report> want;
    };
    // The parts that do not change for FULL's zones: id 0x2f, class 0x0f, command 0x02. Only the
    // size and the arguments differ between effects.
    auto fx = [](std::uint8_t size, std::initializer_list<std::uint8_t> args) {
        return request(0x2f, 0x0f, 0x02, size, args);
    };
    // The size is 6 plus 3 for each colour: 6, 9 or 12. Argument 1 is the LED, argument 2 the
    // device's effect id and argument 5 the number of colours. The device ids are not the codes of
    // effect_code(): spectrum is 0x03 here and 2 there. The three breath effects share id 0x02 and
    // are told apart by argument 3: 0, 1 or 2. Reactive speed is pulled into 1 to 4, so 0 sends 1,
    // and 7 and 255 send 4.
    const Case cases[] = {
        {"none", FULL, LOGO, effect::None{}, {fx(6, {0x01, 0x04, 0x00})}},
        {"static",
         FULL,
         LOGO,
         effect::Static{C1},
         {fx(9, {0x01, 0x04, 0x01, 0x00, 0x00, 0x01, 0x11, 0x22, 0x33})}},
        {"spectrum", FULL, LOGO, effect::Spectrum{}, {fx(6, {0x01, 0x04, 0x03})}},
        {"breath-random", FULL, LOGO, effect::BreathRandom{}, {fx(6, {0x01, 0x04, 0x02})}},
        {"breath-single",
         FULL,
         LOGO,
         effect::BreathSingle{C1},
         {fx(9, {0x01, 0x04, 0x02, 0x01, 0x00, 0x01, 0x11, 0x22, 0x33})}},
        {"breath-dual",
         FULL,
         LOGO,
         effect::BreathDual{C1, C2},
         {fx(12, {0x01, 0x04, 0x02, 0x02, 0x00, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66})}},
        {"reactive, speed 2",
         FULL,
         SCROLL,
         effect::Reactive{2, C1},
         {fx(9, {0x01, 0x01, 0x05, 0x00, 0x02, 0x01, 0x11, 0x22, 0x33})}},
        {"reactive, speed 0 goes up to 1",
         FULL,
         LOGO,
         effect::Reactive{0, C1},
         {fx(9, {0x01, 0x04, 0x05, 0x00, 0x01, 0x01, 0x11, 0x22, 0x33})}},
        {"reactive, speed 1",
         FULL,
         LOGO,
         effect::Reactive{1, C1},
         {fx(9, {0x01, 0x04, 0x05, 0x00, 0x01, 0x01, 0x11, 0x22, 0x33})}},
        {"reactive, speed 3",
         FULL,
         LOGO,
         effect::Reactive{3, C1},
         {fx(9, {0x01, 0x04, 0x05, 0x00, 0x03, 0x01, 0x11, 0x22, 0x33})}},
        {"reactive, speed 4",
         FULL,
         LOGO,
         effect::Reactive{4, C1},
         {fx(9, {0x01, 0x04, 0x05, 0x00, 0x04, 0x01, 0x11, 0x22, 0x33})}},
        {"reactive, speed 7 goes down to 4",
         FULL,
         LOGO,
         effect::Reactive{7, C1},
         {fx(9, {0x01, 0x04, 0x05, 0x00, 0x04, 0x01, 0x11, 0x22, 0x33})}},
        {"reactive, speed 255 goes down to 4",
         FULL,
         LOGO,
         effect::Reactive{255, C1},
         {fx(9, {0x01, 0x04, 0x05, 0x00, 0x04, 0x01, 0x11, 0x22, 0x33})}},
        // The frame's txn, not the Trinity's brightness one; no LED id.
        {"static on the Naga Trinity",
         TRINITY,
         MATRIX[0],
         effect::Static{C1},
         {request(0x1f, 0x0f, 0x02, 6, {0x00, 0x00, 0x08}),
          request(0x1f, 0x0f, 0x03, 14,
                  {0x00, 0x00, 0x00, 0x00, 0x02, 0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0x11, 0x22,
                   0x33})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = set_effect_requests(c.spec, c.zone, c.effect);
        ASSERT_TRUE(got.ok()) << got.error().debug();
        // Order matters for the frame-row case: the request of command 0x02 has to come before the
        // one that carries the colours.
        EXPECT_EQ(std::vector<Report>(got->begin(), got->end()), c.want);
    }
}

// The numbers are written out because they are fixed values, not the order of the types in the
// variant. The effect masks of the zones use them as bit numbers too, so renumbering would
// silently change what a mask such as 0x06 allows.
TEST(Protocol, EffectCodesAreTheStoredVocabulary) {
    // The effects are default-built: the code depends on the kind of effect only, not on its
    // colours, speed or direction.
    const std::pair<Effect, std::uint8_t> cases[] = {
        {effect::None{}, 0},         {effect::Static{}, 1},       {effect::Spectrum{}, 2},
        {effect::BreathRandom{}, 3}, {effect::BreathSingle{}, 4}, {effect::BreathDual{}, 5},
        {effect::Reactive{}, 6},     {effect::Wave{}, 7},         {effect::Blink{}, 8},
        {effect::On{}, 9},
    };
    for (const auto& [e, code] : cases) EXPECT_EQ(effect_code(e), code);
}

TEST(Protocol, ScalarAnswers) {
    // Two bytes, high byte first. Zero is a plain value here and not an error.
    EXPECT_EQ(read_idle_timeout(answer({0x00, 0x00})), 0);
    // 0x04b0 is 1200, above FULL's limit of 900. The reader gets no spec, so it has nothing to
    // compare with and returns what the device reports.
    EXPECT_EQ(read_idle_timeout(answer({0x04, 0xb0})), 1200) << "not compared with the limits";
    EXPECT_EQ(read_firmware(answer({2, 10})), (FirmwareVersion{2, 10}));
    // The filler 0x7e around the value proves which byte is read: argument 2 for the extended and
    // standard commands, argument 0 for the dock. Each line also uses another value, so the
    // results cannot be mixed up.
    EXPECT_EQ(read_brightness(BrightnessCommands::Extended, answer({0x7e, 0x7e, 255, 0x7e})), 255);
    EXPECT_EQ(read_brightness(BrightnessCommands::Standard, answer({0x7e, 0x7e, 254, 0x7e})), 254);
    EXPECT_EQ(read_brightness(BrightnessCommands::Dock, answer({253, 0x7e, 0x7e})), 253);

    // The charging flag is argument 1. In the second answer byte 0 is 0xff and byte 1 is zero, so
    // reading the wrong byte would report charging.
    const Report charging = answer({0x00, 0x02});
    const Report not_charging = answer({0xff, 0x00});
    // A null charging pointer has to give "not charging" and leave the level and threshold
    // untouched, as the last row shows.
    struct Battery {
        Report level;
        const Report* charging;  // nullptr: a model without a charging read
        Report threshold;
        BatteryStatus want;
    };
    // Level comes from argument 1 and threshold from argument 0, both scaled from 255 to percent
    // and rounded: 128 gives 50, 63 gives 25 (24.7) and 12 gives 5 (4.7).
    const Battery batteries[] = {
        {answer({0x00, 255}), &charging, answer({63}), {true, 100, 25}},
        {answer({0xff, 128}), &not_charging, answer({12, 0xff}), {false, 50, 5}},
        {answer({0x00, 255}), nullptr, answer({63}), {false, 100, 25}},
    };
    for (const Battery& b : batteries) {
        EXPECT_EQ(read_battery(b.level, b.charging, b.threshold), b.want);
    }
}

// The reverse of PollingWrites. A code outside the table is an error and must not be turned into
// the nearest rate.
TEST(Protocol, PollingRateCodes) {
    using enum PollingCommands;
    struct Case {
        PollingCommands commands;
        Report answer;
        std::optional<std::uint16_t> rate;  ///< none: an unknown code
    };
    // The same byte is read differently by each set: 0x04 is unknown to the standard commands and
    // 2000 Hz in HyperPolling. 250 Hz is readable although no spec here lets it be written. The
    // row with 0x01 in byte 0 and 0x00 in byte 1 would give 8000 if the wrong byte were read. 0x03
    // shows that codes are matched whole and not as single bits.
    const Case cases[] = {
        {Standard, answer({0x01}), 1000},
        {Standard, answer({0x02}), 500},
        {Standard, answer({0x08}), 125},
        {Standard, answer({0x00}), std::nullopt},
        {Standard, answer({0x04}), std::nullopt},
        {Standard, answer({0xff}), std::nullopt},
        // HyperPolling answers carry the code in argument byte 1; byte 0 is not read.
        {HyperPolling, answer({0x00, 0x01}), 8000},
        {HyperPolling, answer({0x00, 0x02}), 4000},
        {HyperPolling, answer({0x00, 0x04}), 2000},
        {HyperPolling, answer({0xff, 0x08}), 1000},
        {HyperPolling, answer({0x00, 0x10}), 500},
        {HyperPolling, answer({0x00, 0x20}), 250},
        {HyperPolling, answer({0x00, 0x40}), 125},
        {HyperPolling, answer({0x01, 0x00}), std::nullopt},
        {HyperPolling, answer({0x00, 0x03}), std::nullopt},
        {HyperPolling, answer({0x00, 0x80}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} answer {:#04x} {:#04x}",
                                 c.commands == Standard ? "standard" : "HyperPolling",
                                 c.answer.arguments[0], c.answer.arguments[1]));
        const auto got = read_polling_rate(c.commands, c.answer);
        if (c.rate) {
            ASSERT_TRUE(got.ok());
            EXPECT_EQ(*got, *c.rate);
        } else {
            // The error case must not carry a rate; only then is error() looked at.
            ASSERT_FALSE(got.ok());
            EXPECT_EQ(got.error(), invalid("device returned unknown polling rate code"));
        }
    }
}

TEST(Protocol, BatteryScales) {
    // Percent is raw * 100 / 255, rounded to the nearest: 2 gives 0.78 and so 1, while 1 gives
    // 0.39 and so 0. Plain integer division would turn 63 into 24 instead of 25.
    const std::pair<std::uint8_t, std::uint8_t> to_percent[] = {
        {255, 100}, {128, 50}, {2, 1}, {1, 0}, {0, 0}, {63, 25}, {12, 5},
    };
    for (const auto& [raw, percent] : to_percent) {
        // The braces make the byte an int; a std::uint8_t would be printed as a character.
        EXPECT_EQ(scale_to_percent(raw), percent) << "device byte " << int{raw};
    }
    // The byte is percent * 255 / 100, rounded and held within 0x0c to 0x3f. 5 gives 12.75 and so
    // 0x0d, 24 gives 61.2 and so 0x3d. 4 would give 10 and is raised to 0x0c. 25 gives 63.75,
    // which would round to 64 but stops at 0x3f, the same byte as for 100.
    const std::pair<std::uint8_t, std::uint8_t> to_device[] = {
        {0, 0x0c}, {4, 0x0c}, {5, 0x0d}, {10, 0x1a}, {24, 0x3d}, {25, 0x3f}, {100, 0x3f},
    };
    for (const auto& [percent, raw] : to_device) {
        EXPECT_EQ(threshold_to_device(percent), raw) << "percent " << int{percent};
    }
    // What the mouse is given, in percent: the asked value within 5..25, the nearest end outside.
    const std::pair<std::uint8_t, std::uint8_t> sent[] = {
        {0, 5}, {4, 5}, {5, 5}, {6, 6}, {13, 13}, {24, 24}, {25, 25}, {26, 25}, {100, 25},
    };
    for (const auto& [percent, given] : sent) {
        EXPECT_EQ(threshold_sent(percent), given) << "percent " << int{percent};
    }
    // Each whole percent from 5 to 25 must come back unchanged, so rounding to a device byte and
    // back loses nothing in that range. For example 13 becomes 33, which reads back as 12.9 and so
    // 13.
    for (int percent = 5; percent <= 25; ++percent) {
        EXPECT_EQ(threshold_sent(static_cast<std::uint8_t>(percent)), percent);
    }
}

// Unlike the idle timeout, a DPI answer is checked against the model's limits, and one axis
// outside them is enough to refuse the whole answer.
TEST(Protocol, DpiAnswers) {
    const DpiSpec dpi = *FULL.dpi;  // 100..45000
    struct Case {
        std::uint16_t x, y;
        bool held;  ///< within the model's limits
    };
    // Both limits themselves are accepted, and the values one step beyond are not. The failing
    // rows break X alone, Y alone and then both.
    const Case cases[] = {
        {800, 1600, true}, {100, 45000, true}, {99, 800, false},
        {800, 45001, false}, {0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}x{}", c.x, c.y));
        // Argument 0 is the 0x01 that the read request named; X follows in arguments 1 and 2, Y in
        // 3 and 4, high byte first. 800 is split into 0x03 and 0x20.
        const auto got = read_dpi(dpi, answer({0x01, static_cast<std::uint8_t>(c.x >> 8),
                                               static_cast<std::uint8_t>(c.x),
                                               static_cast<std::uint8_t>(c.y >> 8),
                                               static_cast<std::uint8_t>(c.y)}));
        if (c.held) {
            ASSERT_TRUE(got.ok()) << got.error().debug();
            EXPECT_EQ(*got, (Dpi{c.x, c.y}));
        } else {
            // The wording differs from the refusal of a DPI write, so a bad answer can be told
            // from a bad request.
            EXPECT_EQ(error_of(got), invalid("device returned a DPI out of range"));
        }
    }
}

// Feeds the reader made-up stage lists and checks the three ways it can refuse one, on the count,
// the active number and the values, along with the lists it must accept.
TEST(Protocol, StageAnswers) {
    // Every record's number and trailing bytes hold junk: only X and Y are read.
    auto stages_answer = [](std::uint8_t active, std::uint8_t count, std::uint16_t first = 1000) {
        // Arguments 1 and 2 hold the active stage and the count exactly as given, even when they
        // contradict each other or the records that follow.
        Report r = answer({0x01, active, count});
        // Fills each whole 7-byte record that fits behind the 3 leading bytes, not just the first
        // "count" ones. The reader therefore has to stop by the count; it cannot rely on empty
        // records after the last stage.
        for (std::size_t k = 0; 3 + 7 * k + 7 <= ARGS_LEN; ++k) {
            const std::size_t at = 3 + 7 * k;
            // X and Y go up by one per record from different starting points, so a skipped record,
            // a wrong stride or swapped axes gives a value that does not match.
            const auto x = static_cast<std::uint16_t>(first + k);
            const auto y = static_cast<std::uint16_t>(2000 + k);
            r.arguments[at] = 0xee;
            r.arguments[at + 1] = static_cast<std::uint8_t>(x >> 8);
            r.arguments[at + 2] = static_cast<std::uint8_t>(x);
            r.arguments[at + 3] = static_cast<std::uint8_t>(y >> 8);
            r.arguments[at + 4] = static_cast<std::uint8_t>(y);
            r.arguments[at + 5] = 0xee;
            r.arguments[at + 6] = 0xee;
        }
        return r;
    };
    // The messages name the device as the source, unlike those for a refused stage write. Short
    // names keep the table below readable.
    const char* COUNT = "device returned a stage count out of range";
    const char* ACTIVE = "device returned an active stage out of range";
    const char* VALUE = "device returned a stage DPI out of range";
    const DpiSpec five = *FULL.dpi;
    const DpiSpec one = *ONE_STAGE.dpi;
    // A model with more stages than an answer holds: the answer's room decides.
    const DpiSpec many{100, 45000, 20, 0x1f};
    // Leaving out the last member keeps X starting at 1000, well inside the limits, so such a row
    // tests the count and the active number only.
    struct Case {
        const DpiSpec& spec;
        std::uint8_t active, count;
        const char* error;  ///< nullptr: the list is read
        std::uint16_t first = 1000;
    };
    // The count is held by both the model's limit and the room in the answer: 11 records end at
    // byte 3 + 77 = 80 and are accepted, while 12 are refused although that spec allows 20. The
    // active number must lie within 1 to count, not within 1 to the model's limit: 4 of 3 fails on
    // a five-stage model. First X 99 puts only the first stage out of range, 45000 only the
    // second.
    const Case cases[] = {
        {five, 2, 2, nullptr},
        {five, 5, 5, nullptr},
        {five, 1, 1, nullptr},
        {one, 1, 1, nullptr},
        {many, 11, 11, nullptr},
        {five, 1, 0, COUNT},
        {five, 1, 6, COUNT},
        {one, 1, 2, COUNT},
        {many, 1, 12, COUNT},
        {five, 1, 255, COUNT},
        {five, 0, 3, ACTIVE},
        {five, 4, 3, ACTIVE},
        {five, 228, 5, ACTIVE},
        {five, 1, 3, VALUE, 0},
        {five, 1, 3, VALUE, 99},
        {five, 1, 2, VALUE, 45000},  // the second stage is 45000 + 1
        {five, 1, 2, nullptr, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("max {} active {} count {} first X {}", c.spec.max_stages,
                                 c.active, c.count, c.first));
        const auto got = read_dpi_stages(c.spec, stages_answer(c.active, c.count, c.first));
        if (c.error) {
            EXPECT_EQ(error_of(got), invalid(c.error));
            // A refused answer has no stage list to look at, so the remaining checks are skipped.
            continue;
        }
        ASSERT_TRUE(got.ok()) << got.error().debug();
        EXPECT_EQ(got->active, c.active);
        // The size must match before the loop indexes the list; otherwise a short list would be
        // read past its end.
        ASSERT_EQ(got->stages().size(), c.count);
        // Only X and Y are compared, with the values stages_answer() wrote for record k. The junk
        // in the other three bytes of a record must leave no trace.
        for (std::size_t k = 0; k < c.count; ++k) {
            EXPECT_EQ(got->stages()[k], (DpiStage{static_cast<std::uint16_t>(c.first + k),
                                                  static_cast<std::uint16_t>(2000 + k)}))
                << "stage " << k;
        }
    }
}

// The serial is at most 22 bytes, ends early at a zero byte and must come out as valid UTF-8:
// broken bytes are replaced by U+FFFD and never dropped or passed on.
TEST(Protocol, SerialText) {
    // Copies the bytes as they are, including zeros and invalid ones. What follows a short text
    // stays zero, and that is what ends cases such as " AB ".
    auto serial_answer = [](const std::string& bytes) {
        Report r = answer({});
        std::copy(bytes.begin(), bytes.end(), r.arguments.begin());
        return r;
    };
    // Exactly 22 characters, the size the serial read declares. With more bytes behind it there is
    // no zero to stop at, so only the length limit can end the text.
    const std::string twenty_two = "PM2143H12345678ABCDEFG";
    struct Case {
        const char* what;
        std::string bytes;  // argument bytes from 0
        std::string want;
    };
    // Strings with a zero inside are built with an explicit length, as the plain constructor would
    // stop at the zero. Some literals are split because a hex escape would swallow a following
    // "b". One U+FFFD stands for the longest start of a valid sequence: E2 82 cut short gives one.
    // Bytes that cannot begin or continue one give one each, so the surrogate ED A0 80 gives
    // three. The field limit applies first: after 20 letters only F0 9F remain and become one
    // mark.
    const Case cases[] = {
        {"ends at the first zero", std::string("PM21\0XYZ", 8), "PM21"},
        {"zero first", std::string("\0PM21", 5), ""},
        {"no zero: 22 bytes, the 23rd is not serial", twenty_two + "XYZ", twenty_two},
        {"blanks are kept", " AB ", " AB "},
        {"valid multi-byte", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"lone continuation bytes",
         "a\x80\xBF"
         "b",
         "a\uFFFD\uFFFDb"},
        {"lead without continuation", "\xC3(", "\uFFFD("},
        {"overlong forms", "\xC0\xAF\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"bytes that never occur", "\xF5\xFE\xFF", "\uFFFD\uFFFD\uFFFD"},
        {"lead byte above F4", "\xF5\x80\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"overlong four-byte form", "\xF0\x80\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"maximal subparts",
         "a\xF1\x80\x80\xE1\x80\xC2"
         "b\x80"
         "c\x80\xBF"
         "d",
         "a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
        {"truncated at the end", "AB\xE2\x82", "AB\uFFFD"},
        {"sequence cut by the 22-byte field", std::string(20, 'A') + "\xF0\x9F\x98\x80",
         std::string(20, 'A') + "\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read_serial(serial_answer(c.bytes)), c.want);
    }
}

namespace {

// The reference points into the spec's own lighting group, so it lives as long as the spec. The
// spec must have lighting with at least one zone. An unknown name is reported with ADD_FAILURE,
// since the ASSERT macros return without a value and only fit void functions; the first zone is
// then returned to have something to refer to.
const Zone& zone_of(const DeviceSpec& spec, std::string_view name) {
    for (const Zone& z : spec.lighting->zones) {
        if (z.name == name) return z;
    }
    ADD_FAILURE() << spec.name << " has no zone " << name;
    return spec.lighting->zones.front();
}

// Looks the model up in the real catalogue and returns the entry itself, not a copy. Only ids that
// the catalogue holds may be passed. EXPECT is used for the same reason as in zone_of(): an ASSERT
// cannot be used in a function that returns a value.
const DeviceSpec& model(std::uint16_t pid) {
    const DeviceSpec* spec = find_spec(RAZER_VID, pid);
    EXPECT_NE(spec, nullptr) << pid;
    return *spec;
}

}  // namespace

// Each command set with the effects it carries, on catalogued models, so that the catalogue's
// ids are checked along with the bytes.
TEST(Protocol, EffectRequestsOfEveryCommandSet) {
    // The zone is given by name and looked up in the catalogue, so a row also fails when a model's
    // LED id, effect mask or transaction id is changed there.
    struct Case {
        const char* what;
        std::uint16_t pid;
        std::string_view zone;
        Effect effect;
        std::vector<Report> want;
    };
    // Class 0x03 per LED: state, colour and effect requests on LED 0x04.
    auto state = [](std::uint8_t on) { return request(0x3f, 0x03, 0x00, 3, {0x01, 0x04, on}); };
    // The colour request names the LED first and then the three channels. It is sent only for
    // effects that have a colour: spectrum goes without it.
    const Report colour = request(0x3f, 0x03, 0x01, 5, {0x01, 0x04, 0x11, 0x22, 0x33});
    auto led_effect = [](std::uint8_t id) {
        // These effect ids belong to the per-LED requests alone: static is 0, blink 1, breath 2
        // and spectrum 4, unlike the ids of the other command sets.
        return request(0x3f, 0x03, 0x02, 3, {0x01, 0x04, id});
    };
    // Class 0x03 whole mouse and command 0x0D.
    auto sm = [](std::uint8_t txn, std::uint8_t size, std::initializer_list<std::uint8_t> args) {
        // The transaction id is a parameter because breath goes out under 0x3f on models whose
        // other effects use 0xff.
        return request(txn, 0x03, 0x0a, size, args);
    };
    auto m = [](std::uint8_t txn, std::uint8_t size, std::initializer_list<std::uint8_t> args) {
        // Uses the effect ids of the whole-mouse command 0x0a, but puts 0x01 and the LED in front.
        // The declared sizes are therefore 2 larger: 6 instead of 4 for static, 10 instead of 8
        // for breath.
        return request(txn, 0x03, 0x0d, size, args);
    };
    // Per-LED effects switch the LED on first, then send colour and effect; "none" is the off
    // request alone. "On" needs only the state request on 0x0015, while 0x004f also gets effect 0.
    // Reactive speed is clamped in each set that has it: 9 becomes 4, 0 becomes 1. Breath declares
    // its full size even without a colour. A frame-row static repeats the colour per LED: three
    // LEDs give last column 2 and size 14, two give 1 and 11.
    const Case cases[] = {
        {"X wave 1",
         0x0059,
         "Logo",
         effect::Wave{1},
         {request(0x3f, 0x0f, 0x02, 6, {0x01, 0x04, 0x04, 0x01, 0x28})}},
        {"X wave 2 on the whole mouse",
         0x00d0,
         "Matrix",
         effect::Wave{2},
         {request(0x1f, 0x0f, 0x02, 6, {0x01, 0x00, 0x04, 0x02, 0x28})}},
        {"X breath under its own id",
         0x00a3,
         "Logo",
         effect::BreathRandom{},
         {request(0x3f, 0x0f, 0x02, 6, {0x01, 0x04, 0x02})}},
        {"X static beside it",
         0x00a3,
         "Logo",
         effect::Static{C1},
         {request(0x1f, 0x0f, 0x02, 9, {0x01, 0x04, 0x01, 0x00, 0x00, 0x01, 0x11, 0x22, 0x33})}},

        {"S none", 0x0043, "Logo", effect::None{}, {state(0)}},
        {"S static", 0x0043, "Logo", effect::Static{C1}, {state(1), colour, led_effect(0)}},
        {"S blink", 0x0043, "Logo", effect::Blink{C1}, {state(1), colour, led_effect(1)}},
        {"S breath", 0x0043, "Logo", effect::BreathSingle{C1}, {state(1), colour, led_effect(2)}},
        {"S spectrum", 0x0043, "Logo", effect::Spectrum{}, {state(1), led_effect(4)}},
        {"S on", 0x0015, "Logo", effect::On{}, {state(1)}},
        {"S on, steady", 0x004f, "Logo", effect::On{}, {state(1), led_effect(0)}},
        {"S none, steady", 0x004f, "Logo", effect::None{}, {state(0)}},

        {"SM none", 0x0044, "Matrix", effect::None{}, {sm(0xff, 1, {0x00})}},
        {"SM wave 2", 0x0044, "Matrix", effect::Wave{2}, {sm(0xff, 2, {0x01, 0x02})}},
        {"SM reactive",
         0x0044,
         "Matrix",
         effect::Reactive{9, C1},
         {sm(0xff, 5, {0x02, 0x04, 0x11, 0x22, 0x33})}},
        {"SM spectrum", 0x0046, "Matrix", effect::Spectrum{}, {sm(0xff, 1, {0x04})}},
        {"SM static",
         0x004c,
         "Matrix",
         effect::Static{C1},
         {sm(0xff, 4, {0x06, 0x11, 0x22, 0x33})}},
        {"SM breath random", 0x0044, "Matrix", effect::BreathRandom{}, {sm(0x3f, 8, {0x03, 0x03})}},
        {"SM breath single",
         0x0045,
         "Matrix",
         effect::BreathSingle{C1},
         {sm(0x3f, 8, {0x03, 0x01, 0x11, 0x22, 0x33})}},
        {"SM breath dual",
         0x0048,
         "Matrix",
         effect::BreathDual{C1, C2},
         {sm(0x3f, 8, {0x03, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66})}},

        {"M none", 0x0053, "Backlight", effect::None{}, {m(0x3f, 3, {0x01, 0x05, 0x00})}},
        {"M static",
         0x0053,
         "Scroll",
         effect::Static{C1},
         {m(0x3f, 6, {0x01, 0x01, 0x06, 0x11, 0x22, 0x33})}},
        {"M spectrum", 0x0050, "Logo", effect::Spectrum{}, {m(0x3f, 3, {0x01, 0x04, 0x04})}},
        {"M reactive",
         0x0050,
         "Logo",
         effect::Reactive{0, C1},
         {m(0x3f, 7, {0x01, 0x04, 0x02, 0x01, 0x11, 0x22, 0x33})}},
        {"M breath random",
         0x0053,
         "Logo",
         effect::BreathRandom{},
         {m(0x3f, 10, {0x01, 0x04, 0x03, 0x03})}},
        {"M breath dual",
         0x0053,
         "Logo",
         effect::BreathDual{C1, C2},
         {m(0x3f, 10, {0x01, 0x04, 0x03, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66})}},

        // One zone, three command sets: each effect goes to the set that carries it.
        {"whole-mouse spectrum of the Naga Pro",
         0x008f,
         "Matrix",
         effect::Spectrum{},
         {m(0x1f, 3, {0x01, 0x05, 0x04})}},
        // "none" is the class 0x0F request, under 0x1F like the rest of their lighting.
        {"whole-mouse none of the Naga Pro",
         0x0090,
         "Matrix",
         effect::None{},
         {request(0x1f, 0x0f, 0x02, 6, {0x01, 0x00, 0x00})}},
        {"whole-mouse none of the Naga V2 Pro",
         0x00a8,
         "Matrix",
         effect::None{},
         {request(0x1f, 0x0f, 0x02, 6, {0x01, 0x00, 0x00})}},
        {"whole-mouse static of the Naga V2 Pro",
         0x00a7,
         "Matrix",
         effect::Static{C1},
         {request(0x1f, 0x0f, 0x02, 6, {0x00, 0x00, 0x08}),
          request(0x1f, 0x0f, 0x03, 14,
                  {0x00, 0x00, 0x00, 0x00, 0x02, 0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0x11, 0x22,
                   0x33})}},
        {"Basilisk Mobile static, two LEDs",
         0x00d3,
         "Matrix",
         effect::Static{C1},
         {request(0x1f, 0x0f, 0x02, 6, {0x00, 0x00, 0x08}),
          request(0x1f, 0x0f, 0x03, 11,
                  {0x00, 0x00, 0x00, 0x00, 0x01, 0x11, 0x22, 0x33, 0x11, 0x22, 0x33})}},
        {"Basilisk Mobile none",
         0x00d4,
         "Matrix",
         effect::None{},
         {request(0x1f, 0x0f, 0x02, 6, {0x01, 0x00, 0x00})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DeviceSpec& spec = model(c.pid);
        const auto got = set_effect_requests(spec, zone_of(spec, c.zone), c.effect);
        ASSERT_TRUE(got.ok()) << got.error().debug();
        EXPECT_EQ(std::vector<Report>(got->begin(), got->end()), c.want);
    }

    // What a zone's sets do not carry is refused before anything is built.
    const struct {
        // The models here do have lighting, and several accept other effects in the table above:
        // 0x0043 takes static and blink but not reactive, 0x0015 takes "on" but not static. The
        // refusal thus depends on the zone's effects, not on the model lacking lights.
        std::uint16_t pid;
        std::string_view zone;
        Effect effect;
    } refused[] = {
        {0x0064, "Logo", effect::Wave{1}},         {0x0086, "Logo", effect::Wave{1}},
        {0x0043, "Logo", effect::Reactive{2, C1}}, {0x0043, "Logo", effect::BreathRandom{}},
        {0x0015, "Logo", effect::Static{C1}},      {0x0044, "Matrix", effect::On{}},
        {0x0048, "Matrix", effect::Wave{1}},       {0x0067, "Matrix", effect::None{}},
        {0x008f, "Matrix", effect::Wave{1}},       {0x0099, "Logo", effect::None{}},
    };
    for (const auto& r : refused) {
        const DeviceSpec& spec = model(r.pid);
        const auto got = set_effect_requests(spec, zone_of(spec, r.zone), r.effect);
        ASSERT_FALSE(got.ok()) << spec.name << " " << r.zone << " " << int{effect_code(r.effect)};
        EXPECT_EQ(got.error(), DeviceError::command_not_supported());
    }
}

// Checks the write and the read together, because the two may differ in more than the command:
// 0x00d3 writes under 0x3f and reads under 0x1f.
TEST(Protocol, BrightnessOfEveryCommandSet) {
    struct Case {
        const char* what;
        std::uint16_t pid;
        std::string_view zone;
        Report write;  // of the value 0x80
        Report read;
    };
    // The extended and standard commands share one layout, 0x01, LED, value, and their reads
    // expect both leading bytes back. The dock command has no target: the value stands alone in
    // argument 0, the size is 1, and its read has nothing to echo. This matches the positions
    // read_brightness() is tested with. The whole-mouse zone of 0x0046 is addressed through LED
    // 0x05.
    const Case cases[] = {
        {"X", 0x0059, "Right", request(0x3f, 0x0f, 0x04, 3, {0x01, 0x10, 0x80}),
         request(0x3f, 0x0f, 0x84, 3, {0x01, 0x10}).echoing(2)},
        {"X, read under another id", 0x00d3, "Matrix",
         request(0x3f, 0x0f, 0x04, 3, {0x01, 0x00, 0x80}),
         request(0x1f, 0x0f, 0x84, 3, {0x01, 0x00}).echoing(2)},
        {"S", 0x0043, "Scroll", request(0xff, 0x03, 0x03, 3, {0x01, 0x01, 0x80}),
         request(0xff, 0x03, 0x83, 3, {0x01, 0x01}).echoing(2)},
        {"S on 0x3F", 0x0050, "Backlight", request(0x3f, 0x03, 0x03, 3, {0x01, 0x05, 0x80}),
         request(0x3f, 0x03, 0x83, 3, {0x01, 0x05}).echoing(2)},
        {"S on the backlight LED for the whole mouse", 0x0046, "Matrix",
         request(0xff, 0x03, 0x03, 3, {0x01, 0x05, 0x80}),
         request(0xff, 0x03, 0x83, 3, {0x01, 0x05}).echoing(2)},
        {"dock", 0x0045, "Matrix", request(0xff, 0x07, 0x02, 1, {0x80}),
         request(0xff, 0x07, 0x82, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DeviceSpec& spec = model(c.pid);
        const Zone& zone = zone_of(spec, c.zone);
        const auto write = set_brightness_request(spec, zone, 0x80);
        const auto read = get_brightness_request(spec, zone);
        // One check covers both results, as each is dereferenced below.
        ASSERT_TRUE(write.ok() && read.ok());
        EXPECT_EQ(*write, c.write);
        EXPECT_EQ(*read, c.read);
    }
    // A lit zone without brightness.
    const DeviceSpec& naga = model(0x0015);
    EXPECT_EQ(error_of(set_brightness_request(naga, zone_of(naga, "Logo"), 1)),
              DeviceError::command_not_supported());
    EXPECT_EQ(error_of(get_brightness_request(naga, zone_of(naga, "Logo"))),
              DeviceError::command_not_supported());
}

// A custom frame is sent in two steps: the colours of the row, then a request that shows them. The
// comparison keeps that order.
TEST(Protocol, CustomFrames) {
    std::vector<Rgb> fifteen;
    // The red channel counts from 1 to 15, so a shifted, missing or reordered colour is visible in
    // the bytes.
    for (std::uint8_t i = 1; i <= 15; ++i) fifteen.push_back({i, 0, 0});
    // The row begins with its first and last column, 0 and 14 (0x0e), for the fifteen colours that
    // follow.
    std::vector<std::uint8_t> fifteen_bytes{0x00, 0x0e};
    for (std::uint8_t i = 1; i <= 15; ++i) fifteen_bytes.insert(fifteen_bytes.end(), {i, 0, 0});
    // Declares 0x32, that is 50 bytes, while 2 + 15 * 3 = 47 are filled in; the rest stays as
    // request() made it. The bytes are copied in afterwards because request() takes a literal list
    // and these are built in a loop.
    Report one_row = request(0x80, 0x03, 0x0c, 0x32);
    std::copy(fifteen_bytes.begin(), fifteen_bytes.end(), one_row.arguments.begin());

    struct Case {
        const char* what;
        std::uint16_t pid;
        std::vector<Rgb> colors;
        std::vector<Report> want;
    };
    // Same command and arguments as the request that goes with a static frame row, but declared as
    // 0x0c bytes instead of 6 and sent after the colours instead of before them.
    const Report x_show_3f = request(0x3f, 0x0f, 0x02, 0x0c, {0x00, 0x00, 0x08});
    // A single colour is repeated for each LED: C2 alone fills the three LEDs of 0x0050. Otherwise
    // there must be one colour per LED. A full row declares 0x47 bytes for one LED as well as for
    // two, while a row sized to its LEDs declares 5 + 3 per LED, so 0x0b for two. On 0x0044 the
    // colours go out under 0x80 and the show request under 0xff.
    const Case cases[] = {
        {"X, full row, one LED",
         0x0078,
         {C1},
         {request(0x3f, 0x0f, 0x03, 0x47, {0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x22, 0x33}),
          x_show_3f}},
        {"X, full row, one colour for two LEDs",
         0x0064,
         {C1},
         {request(0x3f, 0x0f, 0x03, 0x47,
                  {0x00, 0x00, 0x00, 0x00, 0x01, 0x11, 0x22, 0x33, 0x11, 0x22, 0x33}),
          x_show_3f}},
        {"X, row sized to its LEDs",
         0x0096,
         {C1, C2},
         {request(0x1f, 0x0f, 0x03, 0x0b,
                  {0x00, 0x00, 0x00, 0x00, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}),
          request(0x1f, 0x0f, 0x02, 0x0c, {0x00, 0x00, 0x08})}},
        {"class 0x03 one-row frame, shown under another id",
         0x0044,
         fifteen,
         {one_row, request(0xff, 0x03, 0x0a, 2, {0x05, 0x00})}},
        {"class 0x03 row",
         0x0050,
         {C2},
         {request(0x3f, 0x03, 0x0b, 0x46,
                  {0xff, 0x00, 0x00, 0x02, 0x44, 0x55, 0x66, 0x44, 0x55, 0x66, 0x44, 0x55, 0x66}),
          request(0x3f, 0x03, 0x0a, 2, {0x05, 0x00})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = custom_frame_requests(model(c.pid), c.colors);
        ASSERT_TRUE(got.ok()) << got.error().debug();
        EXPECT_EQ(std::vector<Report>(got->begin(), got->end()), c.want);
    }
    // Two colours fit neither rule on the three-LED model 0x0050: they are more than the one to
    // repeat and fewer than one per LED.
    const std::vector<Rgb> two{C1, C2};
    EXPECT_EQ(error_of(custom_frame_requests(model(0x0050), two)),
              DeviceError::invalid_argument("colour count does not match the LEDs"));
    // An empty list is refused too; it does not mean "all LEDs off".
    EXPECT_EQ(error_of(custom_frame_requests(model(0x0050), {})),
              DeviceError::invalid_argument("colour count does not match the LEDs"));
    EXPECT_EQ(error_of(custom_frame_requests(model(0x0067), two)),
              DeviceError::command_not_supported())
        << "a static frame row is no custom frame";
    // A model with no frame at all gets the same refusal, whatever colours are passed.
    EXPECT_EQ(error_of(custom_frame_requests(model(0x0013), two)),
              DeviceError::command_not_supported());
}

// Covers both halves of the status read: the three requests built for a zone, and the joining of
// their three answers into one value.
TEST(Protocol, LedStatusReadsOfTheClass03Set) {
    const DeviceSpec& chroma = model(0x0043);
    const auto got = get_led_status_requests(chroma, zone_of(chroma, "Scroll"));
    ASSERT_TRUE(got.ok());
    // The reads are the commands of the state, colour and effect writes with the top bit set, 0x00
    // to 0x80 and so on, with the same sizes. Their answers must repeat both leading bytes, so an
    // answer for another LED can be told apart.
    EXPECT_EQ(got->state, request(0x3f, 0x03, 0x80, 3, {0x01, 0x01}).echoing(2));
    EXPECT_EQ(got->color, request(0x3f, 0x03, 0x81, 5, {0x01, 0x01}).echoing(2));
    EXPECT_EQ(got->effect, request(0x3f, 0x03, 0x82, 3, {0x01, 0x01}).echoing(2));

    // The steady variant reads the same way; other sets have no such reads.
    const DeviceSpec& da2000 = model(0x004f);
    EXPECT_TRUE(get_led_status_requests(da2000, zone_of(da2000, "Logo")).ok());
    const DeviceSpec& naga_chroma = model(0x0053);
    EXPECT_EQ(error_of(get_led_status_requests(naga_chroma, zone_of(naga_chroma, "Logo"))),
              DeviceError::command_not_supported());
    // FULL has lighting, but through class 0x0F, so having a zone is not enough to get these
    // reads.
    EXPECT_EQ(error_of(get_led_status_requests(FULL, LOGO)), DeviceError::command_not_supported());

    // Each value starts at argument 2, behind the two echoed bytes: the state there, the colour in
    // arguments 2 to 4 and the effect id as the device sent it.
    EXPECT_EQ(read_led_status(answer({0x01, 0x04, 0x01}), answer({0x01, 0x04, 0xff, 0x80, 0x00}),
                              answer({0x01, 0x04, 0x02})),
              (LedStatus{true, {0xff, 0x80, 0x00}, 0x02}));
    // With the state off and zeros in the other answers the result equals a default LedStatus:
    // off, black, effect 0.
    EXPECT_EQ(read_led_status(answer({0x01, 0x04, 0x00}), answer({}), answer({})), LedStatus{});
}
