#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orlix/hid/catalogue.hpp"
#include "orlix/hid/protocol.hpp"

using namespace orlix::hid;

namespace {

// The sort key of the model order: letters and digits only, case folded.
std::string sort_key(std::string_view name) {
    std::string key;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) key.push_back(static_cast<char>(std::tolower(u)));
    }
    return key;
}

std::string label(const DeviceSpec& spec) {
    return fmt::format("{} ({:04x})", spec.name, spec.pid);
}

bool known_txn(std::uint8_t txn) {
    return txn == 0xff || txn == 0x3f || txn == 0x1f || txn == 0x08;
}

}  // namespace

TEST(Catalogue, HoldsEveryModelOnceInNameOrder) {
    const auto all = catalogue();
    ASSERT_EQ(all.size(), 111u);

    std::set<std::pair<std::uint16_t, std::uint16_t>> ids;
    for (const DeviceSpec& spec : all) {
        EXPECT_TRUE(ids.emplace(spec.vid, spec.pid).second) << "duplicate id: " << label(spec);
    }
    for (std::size_t i = 1; i < all.size(); ++i) {
        EXPECT_LT(sort_key(all[i - 1].name), sort_key(all[i].name))
            << label(all[i - 1]) << " must come before " << label(all[i]);
    }
}

TEST(Catalogue, EveryRecordStaysWithinTheSharedLimits) {
    const std::vector<std::uint16_t> rates{125, 500, 1000};
    const std::vector<std::uint16_t> rates_8k{125, 500, 1000, 2000, 4000, 8000};
    const std::vector<std::pair<std::string_view, std::uint8_t>> zone_pairs{
        {"Logo", 0x04}, {"Scroll", 0x01}, {"Left", 0x11}, {"Right", 0x10}, {"Matrix", 0x00}};

    for (const DeviceSpec& spec : catalogue()) {
        SCOPED_TRACE(label(spec));
        EXPECT_FALSE(spec.name.empty());
        EXPECT_EQ(spec.vid, RAZER_VID);
        EXPECT_TRUE(spec.interface == 0 || spec.interface == 3);
        EXPECT_TRUE(known_txn(spec.firmware_txn.value_or(0xff)));
        EXPECT_TRUE(known_txn(spec.serial_txn.value_or(0xff)));
        if (spec.dpi) {
            EXPECT_EQ(spec.dpi->min, 100);
            EXPECT_LE(spec.dpi->min, spec.dpi->max);
            EXPECT_TRUE(spec.dpi->max_stages == 1 || spec.dpi->max_stages == 5);
            EXPECT_TRUE(known_txn(spec.dpi->txn));
        }
        if (spec.idle) {
            EXPECT_EQ(spec.idle->min_seconds, 60);
            EXPECT_EQ(spec.idle->max_seconds, 900);
            EXPECT_TRUE(known_txn(spec.idle->txn));
        }
        if (spec.polling) {
            const std::vector got(spec.polling->rates.begin(), spec.polling->rates.end());
            if (spec.polling->commands == PollingCommands::HyperPolling) {
                EXPECT_TRUE(got == rates || got == rates_8k)
                    << fmt::format("{}", fmt::join(got, " "));
                EXPECT_TRUE(known_txn(spec.polling->second_txn));
            } else {
                EXPECT_EQ(got, rates);
            }
            EXPECT_TRUE(known_txn(spec.polling->txn));
            // A listed rate the command set has no code for could never be written.
            for (const std::uint16_t hz : got) {
                EXPECT_TRUE(set_polling_rate_requests(spec, hz).ok()) << hz << " Hz";
            }
        }
        if (spec.battery) {
            EXPECT_TRUE(known_txn(spec.battery->txn));
        }
        if (spec.lighting) {
            const auto zones = spec.lighting->zones;
            EXPECT_GE(zones.size(), 1u);
            EXPECT_LE(zones.size(), 4u);
            for (const Zone& zone : zones) {
                const std::pair pair{zone.name, zone.led_id};
                EXPECT_NE(std::find(zone_pairs.begin(), zone_pairs.end(), pair), zone_pairs.end())
                    << "zone " << zone.name << " with LED id " << int{zone.led_id};
            }
            EXPECT_FALSE(spec.lighting->effects.empty());
            for (const std::uint8_t effect : spec.lighting->effects) EXPECT_LE(effect, 6);
            EXPECT_TRUE(known_txn(spec.lighting->txn));
        }
    }
}

TEST(Catalogue, FindSpecMatchesVendorAndProductExactly) {
    const DeviceSpec* cobra = find_spec(RAZER_VID, 0x00a3);
    ASSERT_NE(cobra, nullptr);
    EXPECT_EQ(cobra->name, "Razer Cobra");
    EXPECT_EQ(find_spec(RAZER_VID, 0x0000), nullptr);
    EXPECT_EQ(find_spec(0x046d, 0x00a3), nullptr) << "the vendor id must match too";

    // Every record is found by its own ids, and as itself, not as a copy.
    for (const DeviceSpec& spec : catalogue()) {
        EXPECT_EQ(find_spec(spec.vid, spec.pid), &spec) << label(spec);
    }
}

// Which groups a model has and which transaction id each uses; 0 marks an absent group.
struct Groups {
    std::uint16_t pid;
    std::string_view name;
    std::uint8_t dpi, idle, polling, battery, lighting, firmware, serial;
};

TEST(Catalogue, ModelsWithUnusualGroupsKeepThem) {
    const Groups cases[] = {
        {0x0020, "Razer Abyssus 1800", 0, 0, 0xff, 0, 0, 0xff, 0xff},
        {0x001f, "Razer Naga Epic", 0, 0xff, 0xff, 0xff, 0, 0xff, 0xff},
        {0x00b2, "Razer DeathAdder V3", 0x1f, 0, 0x1f, 0, 0, 0x1f, 0x1f},
        {0x0091, "Razer Viper 8KHz", 0xff, 0, 0x1f, 0, 0x1f, 0xff, 0xff},
        {0x004c, "Razer Diamondback Chroma", 0xff, 0, 0, 0, 0, 0xff, 0xff},
        {0x0096, "Razer Naga X", 0x1f, 0, 0x1f, 0, 0x1f, 0x1f, 0x08},
        {0x006c, "Razer Mamba Elite", 0x1f, 0, 0xff, 0, 0x1f, 0x1f, 0xff},
        {0x006f, "Razer Lancehead Wireless 2018 (Receiver)", 0x3f, 0xff, 0x3f, 0x1f, 0x3f, 0x3f,
         0x3f},
    };
    const auto txn = [](const auto& group) -> int { return group ? group->txn : 0; };
    for (const Groups& c : cases) {
        const DeviceSpec* spec = find_spec(RAZER_VID, c.pid);
        ASSERT_NE(spec, nullptr) << c.name;
        SCOPED_TRACE(label(*spec));
        EXPECT_EQ(spec->name, c.name);
        EXPECT_EQ(txn(spec->dpi), c.dpi);
        EXPECT_EQ(txn(spec->idle), c.idle);
        EXPECT_EQ(txn(spec->polling), c.polling);
        EXPECT_EQ(txn(spec->battery), c.battery);
        EXPECT_EQ(txn(spec->lighting), c.lighting);
        EXPECT_EQ(spec->firmware_txn.value_or(0), c.firmware);
        EXPECT_EQ(spec->serial_txn.value_or(0), c.serial);
    }
}

TEST(Catalogue, HyperPollingModelsAndTheirRates) {
    const std::vector<std::uint16_t> up_to_1k{125, 500, 1000};
    const std::vector<std::uint16_t> up_to_8k{125, 500, 1000, 2000, 4000, 8000};
    const struct {
        std::uint16_t pid;
        const std::vector<std::uint16_t>& rates;
        std::uint8_t second_txn;
    } cases[] = {
        {0x0091, up_to_8k, 0xff}, {0x009e, up_to_1k, 0x1f}, {0x009f, up_to_8k, 0x1f},
        {0x00b2, up_to_8k, 0x1f}, {0x00b3, up_to_8k, 0xff}, {0x00be, up_to_8k, 0x1f},
        {0x00bf, up_to_8k, 0x1f}, {0x00c1, up_to_8k, 0x1f},
    };
    std::set<std::uint16_t> listed;
    for (const auto& c : cases) {
        const DeviceSpec* spec = find_spec(RAZER_VID, c.pid);
        ASSERT_NE(spec, nullptr) << fmt::format("{:04x}", c.pid);
        SCOPED_TRACE(label(*spec));
        ASSERT_TRUE(spec->polling.has_value());
        EXPECT_EQ(spec->polling->commands, PollingCommands::HyperPolling);
        EXPECT_EQ(std::vector(spec->polling->rates.begin(), spec->polling->rates.end()), c.rates);
        EXPECT_EQ(spec->polling->txn, 0x1f);
        EXPECT_EQ(spec->polling->second_txn, c.second_txn);
        listed.insert(c.pid);
    }
    for (const DeviceSpec& spec : catalogue()) {
        if (spec.polling && spec.polling->commands == PollingCommands::HyperPolling) {
            EXPECT_TRUE(listed.contains(spec.pid)) << label(spec) << " is not a HyperPolling model";
        }
    }
}

TEST(Catalogue, DpiExtremesAndStageCounts) {
    const struct {
        std::uint16_t pid;
        std::string_view name;
        std::uint16_t max;
        std::uint8_t max_stages;
    } cases[] = {
        {0x0064, "Razer Basilisk", 16000, 1},
        {0x00be, "Razer DeathAdder V4 Pro (Wired)", 45000, 5},
        {0x00bf, "Razer DeathAdder V4 Pro (Wireless)", 45000, 5},
        {0x005e, "Razer Abyssus 2000", 2000, 1},
        {0x004f, "Razer DeathAdder 2000", 2000, 1},
    };
    for (const auto& c : cases) {
        const DeviceSpec* spec = find_spec(RAZER_VID, c.pid);
        ASSERT_NE(spec, nullptr) << c.name;
        ASSERT_TRUE(spec->dpi.has_value()) << c.name;
        EXPECT_EQ(spec->name, c.name);
        EXPECT_EQ(spec->dpi->max, c.max) << c.name;
        EXPECT_EQ(spec->dpi->max_stages, c.max_stages) << c.name;
    }

    std::uint16_t lowest = 0xffff;
    std::uint16_t highest = 0;
    for (const DeviceSpec& spec : catalogue()) {
        if (!spec.dpi) continue;
        lowest = std::min(lowest, spec.dpi->max);
        highest = std::max(highest, spec.dpi->max);
    }
    EXPECT_EQ(lowest, 2000);
    EXPECT_EQ(highest, 45000);
}

namespace {

// Every model as its row reads, transcribed from the model table and the owners'
// measurements, not from the catalogue's source: a value typed wrong in either shows here.
// -1 marks an absent group or read; zones are "Name LED id" in match order, effects their codes.
struct Row {
    std::string_view name;
    std::uint16_t pid;
    int interface;
    int answer_us;
    int dpi_max, stages;
    int dpi, idle, polling, battery;
    bool charging_read;
    int firmware, serial;
    std::string_view zones;
    std::string_view effects;
    int lighting;
};

// clang-format off
constexpr Row ROWS[] = {
    {"Razer Abyssus 1800", 0x0020, 0, 800, -1, -1, -1, -1, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer Abyssus 2000", 0x005e, 0, 800, 2000, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer Abyssus 2014", 0x0042, 0, 800, -1, -1, -1, -1, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer Abyssus Elite (D.Va Edition)", 0x006a, 0, 800, 7200, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "Logo 04", "0,1,2,3,4,5,6", 0x3f},
    {"Razer Abyssus Essential", 0x006b, 0, 800, 7200, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "Logo 04", "0,1,2,3,4,5,6", 0x3f},
    {"Razer Abyssus V2", 0x005b, 0, 800, 5000, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer Atheris (Receiver)", 0x0062, 0, 400000, 7200, 5, 0x1f, 0xff, 0x1f, 0x1f, false, 0x1f, 0x1f, "", "", -1},
    {"Razer Basilisk", 0x0064, 0, 800, 16000, 1, 0x3f, -1, 0x3f, -1, false, 0x3f, 0x3f, "Logo 04, Scroll 01", "0,1,2,3,4,5,6", 0x3f},
    {"Razer Basilisk Essential", 0x0065, 0, 800, 6400, 5, 0x3f, -1, 0x3f, -1, false, 0x3f, 0x3f, "Logo 04", "0,1,2,3,4,5,6", 0x3f},
    {"Razer Basilisk Mobile (Receiver)", 0x00d4, 0, 31000, 18000, 5, 0x1f, 0x1f, 0x1f, 0x1f, false, 0x1f, 0x1f, "", "", -1},
    {"Razer Basilisk Mobile (Wired)", 0x00d3, 0, 31000, 18000, 5, 0x1f, 0x1f, 0x1f, 0x1f, false, 0x1f, 0x1f, "", "", -1},
    {"Razer Basilisk Ultimate (Receiver)", 0x0088, 0, 31000, 20000, 1, 0x1f, 0xff, 0x1f, 0x1f, true, 0x1f, 0x1f, "Logo 04, Scroll 01, Left 11, Right 10", "0,1,2,3,4,5,6", 0x1f},
    {"Razer Basilisk Ultimate (Wired)", 0x0086, 0, 31000, 20000, 1, 0x1f, 0xff, 0x1f, 0x1f, true, 0x1f, 0x1f, "Logo 04, Scroll 01, Left 11, Right 10", "0,1,2,3,4,5,6", 0x1f},
    {"Razer Basilisk V2", 0x0085, 0, 800, 20000, 1, 0x1f, -1, 0x1f, -1, false, 0x1f, 0x1f, "Logo 04, Scroll 01", "0,1,2,3,4,5,6", 0x1f},
    {"Razer Basilisk V3", 0x0099, 3, 800, 26000, 5, 0x1f, -1, 0x1f, -1, false, 0x1f, 0x1f, "Logo 04, Scroll 01", "1,2", 0x1f},
    {"Razer Basilisk V3 35K", 0x00cb, 3, 800, 35000, 5, 0x1f, -1, 0x1f, -1, false, 0x1f, 0x1f, "Logo 04, Scroll 01", "0,1,2", 0x1f},
    {"Razer Basilisk V3 Pro 35K Phantom Green (Wired)", 0x00d6, 0, 31000, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "Scroll 01", "0,1,2", 0x1f},
    {"Razer Basilisk V3 Pro 35K Phantom Green (Wireless)", 0x00d7, 0, 31000, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "Scroll 01", "0,1,2", 0x1f},
    {"Razer Basilisk V3 Pro 35K (Wired)", 0x00cc, 0, 31000, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "Logo 04, Scroll 01", "0,1,2", 0x1f},
    {"Razer Basilisk V3 Pro 35K (Wireless)", 0x00cd, 0, 31000, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "Logo 04, Scroll 01", "0,1,2", 0x1f},
    {"Razer Basilisk V3 Pro (Wired)", 0x00aa, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "Logo 04, Scroll 01", "0,1,2", 0x1f},
    {"Razer Basilisk V3 Pro (Wireless)", 0x00ab, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "Logo 04, Scroll 01", "0,1,2", 0x1f},
    {"Razer Basilisk V3 X HyperSpeed", 0x00b9, 0, 31000, 18000, 5, 0x1f, 0x1f, 0x1f, 0x1f, false, 0x1f, 0x1f, "Scroll 01", "0,1,2,3,4,5,6", 0x1f},
    {"Razer Basilisk X HyperSpeed", 0x0083, 0, 31000, 16000, 5, 0xff, 0xff, 0xff, 0xff, false, 0xff, 0xff, "", "", -1},
    {"Razer Cobra", 0x00a3, 0, 800, 8500, 5, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "Logo 04", "0,1,2,3,4,5,6", 0x1f},
    {"Razer Cobra Pro (Wired)", 0x00af, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "Logo 04, Scroll 01", "0,1,2", 0x1f},
    {"Razer Cobra Pro (Wireless)", 0x00b0, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "Logo 04, Scroll 01", "0,1,2", 0x1f},
    {"Razer DeathAdder 1800", 0x0038, 0, 800, -1, -1, -1, -1, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer DeathAdder 2000", 0x004f, 0, 800, 2000, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer DeathAdder 2013", 0x0037, 0, 800, -1, -1, -1, -1, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer DeathAdder 3500", 0x0054, 0, 800, 3500, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer DeathAdder Chroma", 0x0043, 0, 800, 10000, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer DeathAdder Elite", 0x005c, 0, 800, 16000, 5, 0x3f, -1, 0x3f, -1, false, 0x3f, 0x3f, "Logo 04, Scroll 01", "0,1,2,3,4,5,6", 0x3f},
    {"Razer DeathAdder Essential", 0x006e, 0, 800, 6400, 5, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "Logo 04, Scroll 01", "0,1,4", 0x3f},
    {"Razer DeathAdder Essential (2021)", 0x0098, 0, 800, 6400, 5, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "Logo 04", "0,1,4", 0x3f},
    {"Razer DeathAdder Essential (White Edition)", 0x0071, 0, 800, 6400, 5, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "Logo 04, Scroll 01", "0,1,4", 0x3f},
    {"Razer DeathAdder V2", 0x0084, 0, 800, 20000, 5, 0x3f, -1, 0x3f, -1, false, 0x3f, 0x3f, "Logo 04, Scroll 01", "0,1,2,3,4,5,6", 0x3f},
    {"Razer DeathAdder V2 Lite", 0x00a1, 0, 800, 8500, 5, 0x1f, -1, 0x1f, -1, false, 0x1f, 0x1f, "Logo 04", "0,1,2,3,4,5,6", 0x1f},
    {"Razer DeathAdder V2 Mini", 0x008c, 0, 800, 8500, 5, 0x3f, -1, 0x3f, -1, false, 0x3f, 0x3f, "Logo 04", "0,1,2,3,4,5,6", 0x3f},
    {"Razer DeathAdder V2 Pro (Wired)", 0x007c, 0, 59900, 20000, 5, 0x3f, 0xff, 0x3f, 0x3f, true, 0x3f, 0x3f, "Logo 04", "0,1,2,3,4,5,6", 0x3f},
    {"Razer DeathAdder V2 Pro (Wireless)", 0x007d, 0, 59900, 20000, 5, 0x3f, 0xff, 0x3f, 0x3f, true, 0x3f, 0x3f, "Logo 04", "0,1,2,3,4,5,6", 0x3f},
    {"Razer DeathAdder V2 X HyperSpeed", 0x009c, 0, 31000, 14000, 5, 0x1f, 0x1f, 0x1f, 0x1f, false, 0x1f, 0x1f, "", "", -1},
    {"Razer DeathAdder V3", 0x00b2, 0, 800, 30000, 5, 0x1f, -1, 0x1f, -1, false, 0x1f, 0x1f, "", "", -1},
    {"Razer DeathAdder V3 HyperSpeed (Wired)", 0x00c4, 0, 31000, 26000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "", "", -1},
    {"Razer DeathAdder V3 HyperSpeed (Wireless)", 0x00c5, 0, 31000, 26000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "", "", -1},
    {"Razer DeathAdder V3 Pro (Wired)", 0x00b6, 0, 31000, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "", "", -1},
    {"Razer DeathAdder V3 Pro (Wired, alt PID)", 0x00c2, 0, 31000, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "", "", -1},
    {"Razer DeathAdder V3 Pro (Wireless)", 0x00b7, 0, 31000, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "", "", -1},
    {"Razer DeathAdder V3 Pro (Wireless, alt PID)", 0x00c3, 0, 31000, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "", "", -1},
    {"Razer DeathAdder V4 Pro (Wired)", 0x00be, 0, 31000, 45000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "", "", -1},
    {"Razer DeathAdder V4 Pro (Wireless)", 0x00bf, 0, 31000, 45000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "", "", -1},
    {"Razer Diamondback Chroma", 0x004c, 0, 800, 16000, 1, 0xff, -1, -1, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer HyperPolling Wireless Dongle", 0x00b3, 0, 59900, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "", "", -1},
    {"Razer Imperator 2012", 0x002f, 0, 800, 6400, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer Lancehead Tournament Edition", 0x0060, 0, 800, 16000, 5, 0x3f, -1, 0x3f, -1, false, 0x3f, 0x3f, "Logo 04, Scroll 01, Left 11, Right 10", "0,1,2,3,4,5,6", 0x3f},
    {"Razer Lancehead (Wired)", 0x0059, 0, 800, 16000, 5, 0x3f, 0xff, 0x3f, 0x3f, true, 0x3f, 0x3f, "Logo 04, Scroll 01, Left 11, Right 10", "0,1,2,3,4,5,6", 0x3f},
    {"Razer Lancehead (Wireless)", 0x005a, 0, 800, 16000, 5, 0x3f, 0xff, 0x3f, 0x3f, true, 0x3f, 0x3f, "Logo 04, Scroll 01, Left 11, Right 10", "0,1,2,3,4,5,6", 0x3f},
    {"Razer Lancehead Wireless 2018 (Receiver)", 0x006f, 0, 31000, 16000, 5, 0x3f, 0xff, 0x3f, 0x1f, true, 0x3f, 0x3f, "Logo 04, Scroll 01, Left 11, Right 10", "0,1,2,3,4,5,6", 0x3f},
    {"Razer Lancehead Wireless 2018 (Wired)", 0x0070, 0, 31000, 16000, 5, 0x3f, 0xff, 0x3f, 0x1f, true, 0x3f, 0x3f, "Logo 04, Scroll 01, Left 11, Right 10", "0,1,2,3,4,5,6", 0x3f},
    {"Razer Mamba 2012 (Wired)", 0x0024, 0, 800, 6400, 1, 0xff, 0xff, 0xff, 0xff, true, 0xff, -1, "", "", -1},
    {"Razer Mamba 2012 (Wireless)", 0x0025, 0, 800, 6400, 1, 0xff, 0xff, 0xff, 0xff, true, 0xff, -1, "", "", -1},
    {"Razer Mamba 2015 (Wired)", 0x0044, 0, 800, 16000, 1, 0xff, 0xff, 0xff, 0xff, true, 0xff, 0xff, "", "", -1},
    {"Razer Mamba 2015 (Wireless)", 0x0045, 0, 800, 16000, 1, 0xff, 0xff, 0xff, 0xff, true, 0xff, 0xff, "", "", -1},
    {"Razer Mamba Elite", 0x006c, 0, 800, 16000, 5, 0x1f, -1, 0xff, -1, false, 0x1f, 0xff, "Logo 04, Scroll 01, Left 11, Right 10", "0,1,2,3,4,5,6", 0x1f},
    {"Razer Mamba Tournament Edition", 0x0046, 0, 800, 16000, 1, 0xff, -1, -1, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer Mamba Wireless 2018 (Receiver)", 0x0072, 0, 31000, 16000, 1, 0x3f, 0xff, 0x3f, 0x3f, true, 0x3f, 0x3f, "Logo 04, Scroll 01", "0,1,2,3,4,5,6", 0x3f},
    {"Razer Mamba Wireless 2018 (Wired)", 0x0073, 0, 31000, 16000, 1, 0x3f, 0xff, 0x3f, 0x3f, true, 0x3f, 0x3f, "Logo 04, Scroll 01", "0,1,2,3,4,5,6", 0x3f},
    {"Razer Naga", 0x0015, 0, 800, -1, -1, -1, -1, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer Naga 2012", 0x002e, 0, 800, -1, -1, -1, -1, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer Naga 2014", 0x0040, 0, 800, 8200, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer Naga Chroma", 0x0053, 0, 800, 16000, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer Naga Epic", 0x001f, 0, 800, -1, -1, -1, 0xff, 0xff, 0xff, true, 0xff, 0xff, "", "", -1},
    {"Razer Naga Epic Chroma", 0x003e, 0, 800, 8200, 1, 0xff, 0xff, 0xff, 0xff, true, 0xff, 0xff, "", "", -1},
    {"Razer Naga Epic Chroma Dock", 0x003f, 0, 800, 8200, 1, 0xff, 0xff, 0xff, 0xff, true, 0xff, 0xff, "", "", -1},
    {"Razer Naga Hex", 0x0041, 0, 800, -1, -1, -1, -1, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer Naga Hex (Red)", 0x0036, 0, 800, -1, -1, -1, -1, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer Naga Hex V2", 0x0050, 0, 800, 16000, 1, 0x3f, -1, 0x3f, -1, false, 0x3f, 0x3f, "", "", -1},
    {"Razer Naga Left-Handed Edition 2020", 0x008d, 0, 800, 20000, 1, 0x1f, -1, 0x1f, -1, false, 0x1f, 0x1f, "Logo 04, Scroll 01, Right 10", "0,1,2,3,4,5,6", 0x1f},
    {"Razer Naga Pro (Wired)", 0x008f, 0, 800, 20000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "Logo 04, Scroll 01", "0,1,2,3,4,5,6", 0x1f},
    {"Razer Naga Pro (Wireless)", 0x0090, 0, 31000, 20000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "Logo 04, Scroll 01", "0,1,2,3,4,5,6", 0x1f},
    {"Razer Naga Trinity", 0x0067, 0, 800, 16000, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "Matrix 00", "1", 0x1f},
    {"Razer Naga V2 HyperSpeed (Receiver)", 0x00b4, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, false, 0x1f, 0x1f, "", "", -1},
    {"Razer Naga V2 Pro (Wired)", 0x00a7, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "Logo 04", "0,1,2,3,4,5,6", 0x1f},
    {"Razer Naga V2 Pro (Wireless)", 0x00a8, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "Logo 04", "0,1,2,3,4,5,6", 0x1f},
    {"Razer Naga X", 0x0096, 3, 800, 18000, 5, 0x1f, -1, 0x1f, -1, false, 0x1f, 0x08, "Scroll 01, Left 11", "0,1,2,3,4,5,6", 0x1f},
    {"Razer Orochi 2011", 0x0013, 0, 800, -1, -1, -1, -1, -1, -1, false, -1, -1, "", "", -1},
    {"Razer Orochi 2013", 0x0039, 0, 800, 6400, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer Orochi Chroma", 0x0048, 0, 800, 8200, 1, 0xff, 0xff, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer Orochi V2 (Bluetooth)", 0x0095, 0, 400000, 18000, 5, 0x1f, 0xff, 0x1f, 0x1f, false, 0x1f, 0x1f, "", "", -1},
    {"Razer Orochi V2 (Receiver)", 0x0094, 0, 400000, 18000, 5, 0x1f, 0xff, 0x1f, 0x1f, false, 0x1f, 0x1f, "", "", -1},
    {"Razer Ouroboros 2012", 0x0032, 0, 800, 8200, 1, 0xff, 0xff, 0xff, 0xff, true, 0xff, 0xff, "", "", -1},
    {"Razer Pro Click Mini (Receiver)", 0x009a, 0, 31000, 12000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "", "", -1},
    {"Razer Pro Click (Receiver)", 0x0077, 0, 31000, 16000, 5, 0x1f, 0xff, 0x1f, 0x1f, true, 0x1f, 0x1f, "", "", -1},
    {"Razer Pro Click V2 Vertical Edition (Wired)", 0x00c7, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "Matrix 00", "0,1,2", 0x1f},
    {"Razer Pro Click V2 Vertical Edition (Wireless)", 0x00c8, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "Matrix 00", "0,1,2", 0x1f},
    {"Razer Pro Click V2 (Wired)", 0x00d0, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "Matrix 00", "0,1,2", 0x1f},
    {"Razer Pro Click V2 (Wireless)", 0x00d1, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "Matrix 00", "0,1,2", 0x1f},
    {"Razer Pro Click (Wired)", 0x0080, 0, 31000, 16000, 5, 0x1f, 0xff, 0x1f, 0x1f, true, 0x1f, 0x1f, "", "", -1},
    {"Razer Taipan", 0x0034, 0, 800, 8200, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "", "", -1},
    {"Razer Viper", 0x0078, 0, 800, 16000, 5, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "Logo 04", "0,1,2,3,4,5,6", 0x3f},
    {"Razer Viper 8KHz", 0x0091, 0, 800, 20000, 5, 0xff, -1, 0x1f, -1, false, 0xff, 0xff, "Logo 04", "0,1,2,3,4,5,6", 0x1f},
    {"Razer Viper Mini", 0x008a, 0, 800, 8500, 5, 0xff, -1, 0xff, -1, false, 0xff, 0xff, "Logo 04", "0,1,2,3,4,5,6", 0x3f},
    {"Razer Viper Mini SE (Wired)", 0x009e, 0, 59900, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "", "", -1},
    {"Razer Viper Mini SE (Wireless)", 0x009f, 0, 59900, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "", "", -1},
    {"Razer Viper Ultimate (Wired)", 0x007a, 0, 59900, 20000, 5, 0xff, 0xff, 0xff, 0xff, true, 0xff, 0xff, "Logo 04", "0,1,2,3,4,5,6", 0x3f},
    {"Razer Viper Ultimate (Wireless)", 0x007b, 0, 59900, 20000, 5, 0xff, 0xff, 0xff, 0xff, true, 0xff, 0xff, "Logo 04", "0,1,2,3,4,5,6", 0x3f},
    {"Razer Viper V2 Pro (Wired)", 0x00a5, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "", "", -1},
    {"Razer Viper V2 Pro (Wireless)", 0x00a6, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "", "", -1},
    {"Razer Viper V3 HyperSpeed", 0x00b8, 0, 59900, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, false, 0x1f, 0x1f, "", "", -1},
    {"Razer Viper V3 Pro (Wired)", 0x00c0, 0, 31000, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "", "", -1},
    {"Razer Viper V3 Pro (Wireless)", 0x00c1, 0, 59900, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f, "", "", -1},

};
// clang-format on

template <class Group>
int txn_of(const std::optional<Group>& group) {
    return group ? group->txn : -1;
}

int txn_of(const std::optional<std::uint8_t>& txn) {
    return txn ? *txn : -1;
}

}  // namespace

TEST(Catalogue, EveryRowMatchesTheFixture) {
    const auto all = catalogue();
    ASSERT_EQ(all.size(), std::size(ROWS));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const DeviceSpec& spec = all[i];
        const Row& row = ROWS[i];
        SCOPED_TRACE(fmt::format("row {}: {}", i + 1, row.name));
        EXPECT_EQ(spec.name, row.name);
        EXPECT_EQ(spec.vid, RAZER_VID);
        EXPECT_EQ(spec.pid, row.pid);
        EXPECT_EQ(spec.interface, row.interface);
        EXPECT_EQ(spec.response_delay.count(), row.answer_us);
        EXPECT_EQ(spec.dpi ? spec.dpi->max : -1, row.dpi_max);
        EXPECT_EQ(spec.dpi ? spec.dpi->max_stages : -1, row.stages);
        EXPECT_EQ(txn_of(spec.dpi), row.dpi);
        EXPECT_EQ(txn_of(spec.idle), row.idle);
        EXPECT_EQ(txn_of(spec.polling), row.polling);
        EXPECT_EQ(txn_of(spec.battery), row.battery);
        EXPECT_EQ(spec.battery && spec.battery->charging_read, row.charging_read);
        EXPECT_EQ(txn_of(spec.firmware_txn), row.firmware);
        EXPECT_EQ(txn_of(spec.serial_txn), row.serial);
        EXPECT_EQ(txn_of(spec.lighting), row.lighting);
        std::string zones;
        std::string effects;
        if (spec.lighting) {
            for (const Zone& z : spec.lighting->zones) {
                zones += fmt::format("{}{} {:02x}", zones.empty() ? "" : ", ", z.name, z.led_id);
            }
            for (const std::uint8_t e : spec.lighting->effects) {
                effects += fmt::format("{}{}", effects.empty() ? "" : ",", e);
            }
        }
        EXPECT_EQ(zones, row.zones);
        EXPECT_EQ(effects, row.effects);
    }
}

// The models with a motorised scroll wheel, transcribed from the owners' list rather than from
// the catalogue's rows; every other model must be without the group.
TEST(Catalogue, ScrollWheelModels) {
    const std::set<std::uint16_t> wheels{0x0099, 0x00aa, 0x00ab, 0x00cb,
                                         0x00cc, 0x00cd, 0x00d6, 0x00d7};
    for (const DeviceSpec& spec : catalogue()) {
        SCOPED_TRACE(label(spec));
        ASSERT_EQ(spec.scroll.has_value(), wheels.contains(spec.pid));
        if (!spec.scroll) continue;
        EXPECT_EQ(spec.scroll->txn, 0x1f);
        EXPECT_EQ(spec.scroll->commands, ScrollCommands::Motor);
    }
}
