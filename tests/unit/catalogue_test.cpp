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
        {"Logo", 0x04}, {"Scroll", 0x01}, {"Left", 0x10}, {"Right", 0x11}, {"Matrix", 0x00}};

    for (const DeviceSpec& spec : catalogue()) {
        SCOPED_TRACE(label(spec));
        EXPECT_FALSE(spec.name.empty());
        EXPECT_EQ(spec.vid, RAZER_VID);
        EXPECT_EQ(spec.interface, 0);
        EXPECT_TRUE(known_txn(spec.firmware_txn));
        EXPECT_TRUE(known_txn(spec.serial_txn));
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
        EXPECT_EQ(spec->firmware_txn, c.firmware);
        EXPECT_EQ(spec->serial_txn, c.serial);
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
