/*
 * Checks the mouse catalogue as data. Some tests hold rules over the whole table: unique ids, name
 * order, shared limits, and agreement between what a record offers and which requests can be built
 * from it. Others compare records with fixtures kept here: ROWS for the plain columns and
 * light_rows() for lighting, which zones_text() and frame_text() render from a record into the
 * same short notation. Both fixtures are matched by index, so a new model goes at the same
 * position in the catalogue and in each of them, and the expected count rises with it.
 */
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
    // Blanks and punctuation vanish, so a parenthesis does not pull a name forward: "Razer Pro
    // Click (Wired)" becomes "razerproclickwired" and sorts after "razerproclickv2wireless",
    // because v comes before w. Compared as plain text, the "(" would put it before every "V2"
    // name.
    std::string key;
    for (const char c : name) {
        // isalnum and tolower are defined only for values of unsigned char and EOF, so a char that
        // may be negative is converted first.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) key.push_back(static_cast<char>(std::tolower(u)));
    }
    return key;
}

// Names a record in traces and failure messages, for example "Razer Cobra (00a3)". The product id
// is padded to four hex digits so that it reads like the ids in the fixtures.
std::string label(const DeviceSpec& spec) {
    return fmt::format("{} ({:04x})", spec.name, spec.pid);
}

// The closed list of transaction ids a record may use. A model that needs another id fails the
// limits test until the id is added here. Zero is not in the list, which is what lets the Groups
// table below use 0 for an absent group.
bool known_txn(std::uint8_t txn) {
    return txn == 0xff || txn == 0x3f || txn == 0x1f || txn == 0x08 || txn == 0x80;
}

// Follows the Effect variant by itself. Effect codes are expected to run from 0 to one less than
// this, so it is also the first bit of an effect mask that must stay clear.
constexpr std::size_t EFFECT_COUNT = std::variant_size_v<Effect>;

}  // namespace

TEST(Catalogue, HoldsEveryModelOnceInNameOrder) {
    const auto all = catalogue();
    // The exact count makes a lost or an extra model fail at once. A deliberate change of the
    // count also needs a row added to or taken from ROWS and light_rows(), whose sizes are
    // compared with the catalogue's.
    ASSERT_EQ(all.size(), 111u);

    std::set<std::pair<std::uint16_t, std::uint16_t>> ids;
    for (const DeviceSpec& spec : all) {
        // emplace reports false in second when the pair is already in the set. Vendor and product
        // are taken together, as find_spec() takes them.
        EXPECT_TRUE(ids.emplace(spec.vid, spec.pid).second) << "duplicate id: " << label(spec);
    }
    for (std::size_t i = 1; i < all.size(); ++i) {
        // The comparison is strict, so two names that differ only in case, blanks or punctuation
        // fail as well: their keys are equal. Checking neighbours is enough, since the order
        // carries over from pair to pair.
        EXPECT_LT(sort_key(all[i - 1].name), sort_key(all[i].name))
            << label(all[i - 1]) << " must come before " << label(all[i]);
    }
}

TEST(Catalogue, EveryRecordStaysWithinTheSharedLimits) {
    const std::vector<std::uint16_t> rates{125, 500, 1000};
    const std::vector<std::uint16_t> rates_8k{125, 500, 1000, 2000, 4000, 8000};
    // The zone names a record may use, each with the one LED id that belongs to it. The two are
    // looked up as a pair further down, so "Logo" with 0x01 fails even though both values occur in
    // this list.
    const std::vector<std::pair<std::string_view, std::uint8_t>> zone_pairs{
        {"Logo", 0x04},  {"Scroll", 0x01}, {"Left", 0x11},
        {"Right", 0x10}, {"Matrix", 0x00}, {"Backlight", 0x05}};

    for (const DeviceSpec& spec : catalogue()) {
        SCOPED_TRACE(label(spec));
        EXPECT_FALSE(spec.name.empty());
        EXPECT_EQ(spec.vid, RAZER_VID);
        EXPECT_TRUE(spec.interface == 0 || spec.interface == 3);
        // An absent id is replaced by 0xff, which known_txn() accepts, so a model without the read
        // passes here. Whether it ought to be absent is settled by the firmware and serial columns
        // of ROWS.
        EXPECT_TRUE(known_txn(spec.firmware_txn.value_or(0xff)));
        EXPECT_TRUE(known_txn(spec.serial_txn.value_or(0xff)));
        if (spec.dpi) {
            EXPECT_EQ(spec.dpi->min, 100);
            EXPECT_LE(spec.dpi->min, spec.dpi->max);
            // 0: no stage commands at all.
            EXPECT_TRUE(spec.dpi->max_stages == 0 || spec.dpi->max_stages == 1 ||
                        spec.dpi->max_stages == 5);
            EXPECT_TRUE(known_txn(spec.dpi->txn));
        }
        if (spec.idle) {
            // The idle range is the same for each model that has the group, so only the
            // transaction id varies between records.
            EXPECT_EQ(spec.idle->min_seconds, 60);
            EXPECT_EQ(spec.idle->max_seconds, 900);
            EXPECT_TRUE(known_txn(spec.idle->txn));
        }
        if (spec.polling) {
            // Parentheses matter here: with braces, the deduced type would be a vector of two
            // iterators instead of a vector of rates. The copy can then be compared with the lists
            // above and joined for the message.
            const std::vector got(spec.polling->rates.begin(), spec.polling->rates.end());
            if (spec.polling->commands == PollingCommands::HyperPolling) {
                // HyperPolling does not imply the long list: the model with id 009e uses these
                // commands with the three basic rates. The other command sets must have exactly
                // those three.
                EXPECT_TRUE(got == rates || got == rates_8k)
                    << fmt::format("{}", fmt::join(got, " "));
                // The second transaction id is checked only for HyperPolling records; for other
                // command sets its value is not looked at.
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
                SCOPED_TRACE(zone.name);
                // Zone names and ids are compared by value as one pair, matching the element type
                // of zone_pairs so that std::find can use its ordinary equality.
                const std::pair pair{zone.name, zone.led_id};
                EXPECT_NE(std::find(zone_pairs.begin(), zone_pairs.end(), pair), zone_pairs.end())
                    << "zone " << zone.name << " with LED id " << int{zone.led_id};
                // Becomes true through a brightness control or through any group with at least one
                // effect. A zone that has neither would be listed and matched by name, yet have
                // nothing to set.
                bool lit = zone.brightness.has_value();
                if (zone.brightness) {
                    EXPECT_TRUE(known_txn(zone.brightness->txn));
                    EXPECT_TRUE(known_txn(zone.brightness->read_txn));
                }
                for (const EffectGroup& group : zone.groups) {
                    // A group with an empty mask offers nothing, so its transaction id is left
                    // unchecked and it does not count towards lit. zones_text() passes over such
                    // groups in the same way.
                    if (group.effects == 0) continue;
                    lit = true;
                    EXPECT_TRUE(known_txn(group.txn));
                    // Shifts out the bits that have an effect; whatever remains has none. With ten
                    // effects, mask 0x3ff gives 0 and passes, while 0x400 gives 1 and fails.
                    EXPECT_EQ(group.effects >> EFFECT_COUNT, 0) << "an effect without a code";
                }
                EXPECT_TRUE(lit) << "a zone with nothing to light";
            }
            if (spec.lighting->frame) {
                // The column count is bounded only when there is a per-LED frame. Records without
                // one may hold any count here, and many hold 0; light_rows() pins the exact number
                // for each model. The upper bound of 21 is reached by the Diamondback Chroma.
                EXPECT_GE(spec.lighting->columns, 1);
                EXPECT_LE(spec.lighting->columns, 21);
                EXPECT_TRUE(known_txn(spec.lighting->frame->upload_txn));
                EXPECT_TRUE(known_txn(spec.lighting->frame->show_txn));
            }
        }
    }
}

// A catalogue entry that its command set cannot build would fail only on the user's mouse.
TEST(Catalogue, EveryOfferedEffectCanBeBuilt) {
    // One value for each alternative of Effect. The arguments are arbitrary but valid, since the
    // test asks only whether requests can be built, not what bytes they hold.
    const Effect samples[] = {effect::None{},
                              effect::Static{{1, 2, 3}},
                              effect::Spectrum{},
                              effect::BreathRandom{},
                              effect::BreathSingle{{1, 2, 3}},
                              effect::BreathDual{{1, 2, 3}, {4, 5, 6}},
                              effect::Reactive{2, {1, 2, 3}},
                              effect::Wave{1},
                              effect::Blink{{1, 2, 3}},
                              effect::On{}};
    // Adding an alternative to Effect stops the build here until a sample for it is added. It
    // compares counts only, so keep the samples all of different kinds.
    static_assert(std::size(samples) == EFFECT_COUNT);
    for (const DeviceSpec& spec : catalogue()) {
        if (!spec.lighting) continue;
        SCOPED_TRACE(label(spec));
        for (const Zone& zone : spec.lighting->zones) {
            EffectMask offered = 0;
            // A zone may spread its effects over several command sets, so the masks are joined
            // before the check. The Cobra's logo has N, S, Sp and R in one group and the three
            // breath kinds in another; taken together they give 0x7f.
            for (const EffectGroup& group : zone.groups) offered |= group.effects;
            for (const Effect& e : samples) {
                const bool listed = (offered >> effect_code(e)) & 1u;
                // Works in both directions: a listed effect must give requests, and one that is
                // not listed must be refused. For a zone with N, S and B1 the mask is 0x13, so a
                // wave, bit 7, gives 0 and the call must not succeed.
                EXPECT_EQ(set_effect_requests(spec, zone, e).ok(), listed)
                    << zone.name << " effect " << int{effect_code(e)};
            }
        }
        if (spec.lighting->frame) {
            const Rgb one{1, 2, 3};
            // A single colour has to be accepted on each model with a frame, including those with
            // more than one column.
            EXPECT_TRUE(custom_frame_requests(spec, {&one, 1}).ok());
        }
    }
}

TEST(Catalogue, FindSpecMatchesVendorAndProductExactly) {
    const DeviceSpec* cobra = find_spec(RAZER_VID, 0x00a3);
    // ASSERT rather than EXPECT, because the next line follows the pointer.
    ASSERT_NE(cobra, nullptr);
    EXPECT_EQ(cobra->name, "Razer Cobra");
    EXPECT_EQ(find_spec(RAZER_VID, 0x0000), nullptr);
    EXPECT_EQ(find_spec(0x046d, 0x00a3), nullptr) << "the vendor id must match too";

    // Every record is found by its own ids, and as itself, not as a copy.
    for (const DeviceSpec& spec : catalogue()) {
        // Compares addresses, not contents. find_spec() must return a pointer into the very
        // storage that catalogue() shows, and that storage must be the same from call to call. Two
        // records with equal ids would fail here too, since a lookup can return only one of them.
        EXPECT_EQ(find_spec(spec.vid, spec.pid), &spec) << label(spec);
    }
}

// Which groups a model has and which transaction id each uses; 0 marks an absent group. For
// lighting: the id of the first zone's first effects.
struct Groups {
    std::uint16_t pid;
    std::string_view name;
    // Zero can stand for "absent" because known_txn() does not accept it as an id. ROWS further
    // down uses -1 for the same purpose, so values cannot be copied from one table to the other
    // without changing the marks.
    std::uint8_t dpi, idle, polling, battery, lighting, firmware, serial;
};

TEST(Catalogue, ModelsWithUnusualGroupsKeepThem) {
    // Each model here departs from a simpler pattern in some way. The Naga X reads its serial with
    // 0x08 and everything else with 0x1f; the Lancehead receiver uses 0x1f for the battery alone,
    // 0xff for idle and 0x3f for the rest; the Diamondback Chroma has lighting and DPI but no
    // polling group. A tidy-up that gave a model one id throughout would fail on these rows.
    const Groups cases[] = {
        {0x0020, "Razer Abyssus 1800", 0, 0, 0xff, 0, 0x3f, 0xff, 0xff},
        {0x001f, "Razer Naga Epic", 0, 0xff, 0xff, 0xff, 0x3f, 0xff, 0xff},
        {0x00b2, "Razer DeathAdder V3", 0x1f, 0, 0x1f, 0, 0, 0x1f, 0x1f},
        {0x0091, "Razer Viper 8KHz", 0xff, 0, 0x1f, 0, 0x1f, 0xff, 0xff},
        {0x004c, "Razer Diamondback Chroma", 0xff, 0, 0, 0, 0xff, 0xff, 0xff},
        {0x0096, "Razer Naga X", 0x1f, 0, 0x1f, 0, 0x1f, 0x1f, 0x08},
        {0x006c, "Razer Mamba Elite", 0x1f, 0, 0xff, 0, 0x1f, 0x1f, 0xff},
        {0x006f, "Razer Lancehead Wireless 2018 (Receiver)", 0x3f, 0xff, 0x3f, 0x1f, 0x3f, 0x3f,
         0x3f},
    };
    // Generic because each group is an optional of a different type, all with a txn member.
    // Returning int lets 0 stand for an absent group and makes a mismatch print as a number.
    const auto txn = [](const auto& group) -> int { return group ? group->txn : 0; };
    const auto lighting_txn = [](const std::optional<LightingSpec>& l) -> int {
        // Both front() calls need a non-empty range, so a case with lighting must have at least
        // one zone, and that zone at least one group. The first group speaks for the model here
        // even when later groups use another id; the lighting fixture covers those.
        return l ? l->zones.front().groups.front().txn : 0;
    };
    for (const Groups& c : cases) {
        const DeviceSpec* spec = find_spec(RAZER_VID, c.pid);
        // Leaves the test before the pointer is followed, and names the model from the table,
        // since label() needs a record.
        ASSERT_NE(spec, nullptr) << c.name;
        SCOPED_TRACE(label(*spec));
        EXPECT_EQ(spec->name, c.name);
        EXPECT_EQ(txn(spec->dpi), c.dpi);
        EXPECT_EQ(txn(spec->idle), c.idle);
        EXPECT_EQ(txn(spec->polling), c.polling);
        EXPECT_EQ(txn(spec->battery), c.battery);
        EXPECT_EQ(lighting_txn(spec->lighting), c.lighting);
        EXPECT_EQ(spec->firmware_txn.value_or(0), c.firmware);
        EXPECT_EQ(spec->serial_txn.value_or(0), c.serial);
    }
}

TEST(Catalogue, HyperPollingModelsAndTheirRates) {
    const std::vector<std::uint16_t> up_to_1k{125, 500, 1000};
    const std::vector<std::uint16_t> up_to_8k{125, 500, 1000, 2000, 4000, 8000};
    const struct {
        std::uint16_t pid;
        // A reference, so the two vectors above must be declared before the table and live as long
        // as it does. Each row then costs no copy of the list.
        const std::vector<std::uint16_t>& rates;
        std::uint8_t second_txn;
    } cases[] = {
        {0x0091, up_to_8k, 0xff}, {0x009e, up_to_1k, 0x1f}, {0x009f, up_to_8k, 0x1f},
        {0x00b2, up_to_8k, 0x1f}, {0x00b3, up_to_8k, 0xff}, {0x00be, up_to_8k, 0x1f},
        {0x00bf, up_to_8k, 0x1f}, {0x00c1, up_to_8k, 0x1f},
    };
    // Collects the ids of the table so that the loop at the end can check the other direction. The
    // first loop proves that each listed model uses HyperPolling, the last that no other model
    // does.
    std::set<std::uint16_t> listed;
    for (const auto& c : cases) {
        const DeviceSpec* spec = find_spec(RAZER_VID, c.pid);
        ASSERT_NE(spec, nullptr) << fmt::format("{:04x}", c.pid);
        SCOPED_TRACE(label(*spec));
        ASSERT_TRUE(spec->polling.has_value());
        EXPECT_EQ(spec->polling->commands, PollingCommands::HyperPolling);
        // Order counts as well as content: the rates must stand in rising order, as in the lists
        // above.
        EXPECT_EQ(std::vector(spec->polling->rates.begin(), spec->polling->rates.end()), c.rates);
        EXPECT_EQ(spec->polling->txn, 0x1f);
        // Differs between models whose first id is the same: 0x0091 and 0x00b3 use 0xff, the
        // others here 0x1f. It cannot be derived from txn.
        EXPECT_EQ(spec->polling->second_txn, c.second_txn);
        listed.insert(c.pid);
    }
    for (const DeviceSpec& spec : catalogue()) {
        if (spec.polling && spec.polling->commands == PollingCommands::HyperPolling) {
            // A new model with these commands has to be entered in cases, with its rates and
            // second id, before this passes.
            EXPECT_TRUE(listed.contains(spec.pid)) << label(spec) << " is not a HyperPolling model";
        }
    }
}

TEST(Catalogue, DpiExtremesAndStageCounts) {
    // The ends of the DPI range and some stage counts that are easy to get wrong. 45000 fits the
    // unsigned 16-bit field but would not fit a signed one.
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
        // Guards the two reads through spec->dpi below; reading an empty optional that way would
        // be undefined.
        ASSERT_TRUE(spec->dpi.has_value()) << c.name;
        EXPECT_EQ(spec->name, c.name);
        EXPECT_EQ(spec->dpi->max, c.max) << c.name;
        EXPECT_EQ(spec->dpi->max_stages, c.max_stages) << c.name;
    }

    // Each starts at the opposite end of the type's range, so the first model with a DPI group
    // replaces both. If no model had one, they would stay 65535 and 0 and both checks would fail.
    std::uint16_t lowest = 0xffff;
    std::uint16_t highest = 0;
    for (const DeviceSpec& spec : catalogue()) {
        // Models without DPI commands, such as the Naga with id 0015, have no maximum and must not
        // pull the lowest value down.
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
// -1 marks an absent group or read. The lighting column has a fixture of its own, below.
struct Row {
    std::string_view name;
    std::uint16_t pid;
    int interface;
    // Compared with response_delay.count(), so it is written in that duration's own unit, without
    // conversion. The table runs from 800 to 400000.
    int answer_us;
    // Plain int, so that -1 fits beside every real value. Zero stages is not the same as no group:
    // the Mamba 2015 rows have a maximum of 16000 and 0 stages, while the Naga has -1 for both.
    int dpi_max, stages;
    // Transaction ids of the four groups, each on its own because they can differ within one
    // model: the Viper 8KHz has 0xff for DPI and 0x1f for polling.
    int dpi, idle, polling, battery;
    // False covers two situations: a model without a battery group, such as the Cobra, and one
    // that has the group but no charging read, such as the Atheris. The battery column tells them
    // apart.
    bool charging_read;
    // The reads can be absent separately. The Mamba 2012 rows have a firmware id but -1 for the
    // serial, and the Orochi 2011 has neither.
    int firmware, serial;
};

// clang-format off
constexpr Row ROWS[] = {
    {"Razer Abyssus 1800", 0x0020, 0, 800, -1, -1, -1, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Abyssus 2000", 0x005e, 0, 800, 2000, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Abyssus 2014", 0x0042, 0, 800, -1, -1, -1, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Abyssus Elite (D.Va Edition)", 0x006a, 0, 800, 7200, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Abyssus Essential", 0x006b, 0, 800, 7200, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Abyssus V2", 0x005b, 0, 800, 5000, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Atheris (Receiver)", 0x0062, 0, 400000, 7200, 5, 0x1f, 0xff, 0x1f, 0x1f, false, 0x1f, 0x1f},
    {"Razer Basilisk", 0x0064, 0, 800, 16000, 1, 0x3f, -1, 0x3f, -1, false, 0x3f, 0x3f},
    {"Razer Basilisk Essential", 0x0065, 0, 800, 6400, 5, 0x3f, -1, 0x3f, -1, false, 0x3f, 0x3f},
    {"Razer Basilisk Mobile (Receiver)", 0x00d4, 0, 31000, 18000, 5, 0x1f, 0x1f, 0x1f, 0x1f, false, 0x1f, 0x1f},
    {"Razer Basilisk Mobile (Wired)", 0x00d3, 0, 31000, 18000, 5, 0x1f, 0x1f, 0x1f, 0x1f, false, 0x1f, 0x1f},
    {"Razer Basilisk Ultimate (Receiver)", 0x0088, 0, 31000, 20000, 1, 0x1f, 0xff, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Basilisk Ultimate (Wired)", 0x0086, 0, 31000, 20000, 1, 0x1f, 0xff, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Basilisk V2", 0x0085, 0, 800, 20000, 1, 0x1f, -1, 0x1f, -1, false, 0x1f, 0x1f},
    {"Razer Basilisk V3", 0x0099, 3, 800, 26000, 5, 0x1f, -1, 0x1f, -1, false, 0x1f, 0x1f},
    {"Razer Basilisk V3 35K", 0x00cb, 3, 800, 35000, 5, 0x1f, -1, 0x1f, -1, false, 0x1f, 0x1f},
    {"Razer Basilisk V3 Pro 35K Phantom Green (Wired)", 0x00d6, 0, 31000, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Basilisk V3 Pro 35K Phantom Green (Wireless)", 0x00d7, 0, 31000, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Basilisk V3 Pro 35K (Wired)", 0x00cc, 0, 31000, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Basilisk V3 Pro 35K (Wireless)", 0x00cd, 0, 31000, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Basilisk V3 Pro (Wired)", 0x00aa, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Basilisk V3 Pro (Wireless)", 0x00ab, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Basilisk V3 X HyperSpeed", 0x00b9, 0, 31000, 18000, 5, 0x1f, 0x1f, 0x1f, 0x1f, false, 0x1f, 0x1f},
    {"Razer Basilisk X HyperSpeed", 0x0083, 0, 31000, 16000, 5, 0xff, 0xff, 0xff, 0xff, false, 0xff, 0xff},
    {"Razer Cobra", 0x00a3, 0, 800, 8500, 5, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Cobra Pro (Wired)", 0x00af, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Cobra Pro (Wireless)", 0x00b0, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer DeathAdder 1800", 0x0038, 0, 800, -1, -1, -1, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer DeathAdder 2000", 0x004f, 0, 800, 2000, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer DeathAdder 2013", 0x0037, 0, 800, -1, -1, -1, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer DeathAdder 3500", 0x0054, 0, 800, 3500, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer DeathAdder Chroma", 0x0043, 0, 800, 10000, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer DeathAdder Elite", 0x005c, 0, 800, 16000, 5, 0x3f, -1, 0x3f, -1, false, 0x3f, 0x3f},
    {"Razer DeathAdder Essential", 0x006e, 0, 800, 6400, 5, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer DeathAdder Essential (2021)", 0x0098, 0, 800, 6400, 5, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer DeathAdder Essential (White Edition)", 0x0071, 0, 800, 6400, 5, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer DeathAdder V2", 0x0084, 0, 800, 20000, 5, 0x3f, -1, 0x3f, -1, false, 0x3f, 0x3f},
    {"Razer DeathAdder V2 Lite", 0x00a1, 0, 800, 8500, 5, 0x1f, -1, 0x1f, -1, false, 0x1f, 0x1f},
    {"Razer DeathAdder V2 Mini", 0x008c, 0, 800, 8500, 5, 0x3f, -1, 0x3f, -1, false, 0x3f, 0x3f},
    {"Razer DeathAdder V2 Pro (Wired)", 0x007c, 0, 59900, 20000, 5, 0x3f, 0xff, 0x3f, 0x3f, true, 0x3f, 0x3f},
    {"Razer DeathAdder V2 Pro (Wireless)", 0x007d, 0, 59900, 20000, 5, 0x3f, 0xff, 0x3f, 0x3f, true, 0x3f, 0x3f},
    {"Razer DeathAdder V2 X HyperSpeed", 0x009c, 0, 31000, 14000, 5, 0x1f, 0x1f, 0x1f, 0x1f, false, 0x1f, 0x1f},
    {"Razer DeathAdder V3", 0x00b2, 0, 800, 30000, 5, 0x1f, -1, 0x1f, -1, false, 0x1f, 0x1f},
    {"Razer DeathAdder V3 HyperSpeed (Wired)", 0x00c4, 0, 31000, 26000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer DeathAdder V3 HyperSpeed (Wireless)", 0x00c5, 0, 31000, 26000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer DeathAdder V3 Pro (Wired)", 0x00b6, 0, 31000, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer DeathAdder V3 Pro (Wired, alt PID)", 0x00c2, 0, 31000, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer DeathAdder V3 Pro (Wireless)", 0x00b7, 0, 31000, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer DeathAdder V3 Pro (Wireless, alt PID)", 0x00c3, 0, 31000, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer DeathAdder V4 Pro (Wired)", 0x00be, 0, 31000, 45000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer DeathAdder V4 Pro (Wireless)", 0x00bf, 0, 31000, 45000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Diamondback Chroma", 0x004c, 0, 800, 16000, 1, 0xff, -1, -1, -1, false, 0xff, 0xff},
    {"Razer HyperPolling Wireless Dongle", 0x00b3, 0, 59900, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Imperator 2012", 0x002f, 0, 800, 6400, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Lancehead Tournament Edition", 0x0060, 0, 800, 16000, 5, 0x3f, -1, 0x3f, -1, false, 0x3f, 0x3f},
    {"Razer Lancehead (Wired)", 0x0059, 0, 800, 16000, 5, 0x3f, 0xff, 0x3f, 0x3f, true, 0x3f, 0x3f},
    {"Razer Lancehead (Wireless)", 0x005a, 0, 800, 16000, 5, 0x3f, 0xff, 0x3f, 0x3f, true, 0x3f, 0x3f},
    {"Razer Lancehead Wireless 2018 (Receiver)", 0x006f, 0, 31000, 16000, 5, 0x3f, 0xff, 0x3f, 0x1f, true, 0x3f, 0x3f},
    {"Razer Lancehead Wireless 2018 (Wired)", 0x0070, 0, 31000, 16000, 5, 0x3f, 0xff, 0x3f, 0x1f, true, 0x3f, 0x3f},
    {"Razer Mamba 2012 (Wired)", 0x0024, 0, 800, 6400, 1, 0xff, 0xff, 0xff, 0xff, true, 0xff, -1},
    {"Razer Mamba 2012 (Wireless)", 0x0025, 0, 800, 6400, 1, 0xff, 0xff, 0xff, 0xff, true, 0xff, -1},
    {"Razer Mamba 2015 (Wired)", 0x0044, 0, 800, 16000, 0, 0xff, 0xff, 0xff, 0xff, true, 0xff, 0xff},
    {"Razer Mamba 2015 (Wireless)", 0x0045, 0, 800, 16000, 0, 0xff, 0xff, 0xff, 0xff, true, 0xff, 0xff},
    {"Razer Mamba Elite", 0x006c, 0, 800, 16000, 5, 0x1f, -1, 0xff, -1, false, 0x1f, 0xff},
    {"Razer Mamba Tournament Edition", 0x0046, 0, 800, 16000, 1, 0xff, -1, -1, -1, false, 0xff, 0xff},
    {"Razer Mamba Wireless 2018 (Receiver)", 0x0072, 0, 31000, 16000, 1, 0x3f, 0xff, 0x3f, 0x3f, true, 0x3f, 0x3f},
    {"Razer Mamba Wireless 2018 (Wired)", 0x0073, 0, 31000, 16000, 1, 0x3f, 0xff, 0x3f, 0x3f, true, 0x3f, 0x3f},
    {"Razer Naga", 0x0015, 0, 800, -1, -1, -1, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Naga 2012", 0x002e, 0, 800, -1, -1, -1, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Naga 2014", 0x0040, 0, 800, 8200, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Naga Chroma", 0x0053, 0, 800, 16000, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Naga Epic", 0x001f, 0, 800, -1, -1, -1, 0xff, 0xff, 0xff, true, 0xff, 0xff},
    {"Razer Naga Epic Chroma", 0x003e, 0, 800, 8200, 1, 0xff, 0xff, 0xff, 0xff, true, 0xff, 0xff},
    {"Razer Naga Epic Chroma Dock", 0x003f, 0, 800, 8200, 1, 0xff, 0xff, 0xff, 0xff, true, 0xff, 0xff},
    {"Razer Naga Hex", 0x0041, 0, 800, -1, -1, -1, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Naga Hex (Red)", 0x0036, 0, 800, -1, -1, -1, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Naga Hex V2", 0x0050, 0, 800, 16000, 1, 0x3f, -1, 0x3f, -1, false, 0x3f, 0x3f},
    {"Razer Naga Left-Handed Edition 2020", 0x008d, 0, 800, 20000, 1, 0x1f, -1, 0x1f, -1, false, 0x1f, 0x1f},
    {"Razer Naga Pro (Wired)", 0x008f, 0, 800, 20000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Naga Pro (Wireless)", 0x0090, 0, 31000, 20000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Naga Trinity", 0x0067, 0, 800, 16000, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Naga V2 HyperSpeed (Receiver)", 0x00b4, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, false, 0x1f, 0x1f},
    {"Razer Naga V2 Pro (Wired)", 0x00a7, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Naga V2 Pro (Wireless)", 0x00a8, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Naga X", 0x0096, 3, 800, 18000, 5, 0x1f, -1, 0x1f, -1, false, 0x1f, 0x08},
    {"Razer Orochi 2011", 0x0013, 0, 800, -1, -1, -1, -1, -1, -1, false, -1, -1},
    {"Razer Orochi 2013", 0x0039, 0, 800, 6400, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Orochi Chroma", 0x0048, 0, 800, 8200, 1, 0xff, 0xff, 0xff, -1, false, 0xff, 0xff},
    {"Razer Orochi V2 (Bluetooth)", 0x0095, 0, 400000, 18000, 5, 0x1f, 0xff, 0x1f, 0x1f, false, 0x1f, 0x1f},
    {"Razer Orochi V2 (Receiver)", 0x0094, 0, 400000, 18000, 5, 0x1f, 0xff, 0x1f, 0x1f, false, 0x1f, 0x1f},
    {"Razer Ouroboros 2012", 0x0032, 0, 800, 8200, 1, 0xff, 0xff, 0xff, 0xff, true, 0xff, 0xff},
    {"Razer Pro Click Mini (Receiver)", 0x009a, 0, 31000, 12000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Pro Click (Receiver)", 0x0077, 0, 31000, 16000, 5, 0x1f, 0xff, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Pro Click V2 Vertical Edition (Wired)", 0x00c7, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Pro Click V2 Vertical Edition (Wireless)", 0x00c8, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Pro Click V2 (Wired)", 0x00d0, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Pro Click V2 (Wireless)", 0x00d1, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Pro Click (Wired)", 0x0080, 0, 31000, 16000, 5, 0x1f, 0xff, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Taipan", 0x0034, 0, 800, 8200, 1, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Viper", 0x0078, 0, 800, 16000, 5, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Viper 8KHz", 0x0091, 0, 800, 20000, 5, 0xff, -1, 0x1f, -1, false, 0xff, 0xff},
    {"Razer Viper Mini", 0x008a, 0, 800, 8500, 5, 0xff, -1, 0xff, -1, false, 0xff, 0xff},
    {"Razer Viper Mini SE (Wired)", 0x009e, 0, 59900, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Viper Mini SE (Wireless)", 0x009f, 0, 59900, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Viper Ultimate (Wired)", 0x007a, 0, 59900, 20000, 5, 0xff, 0xff, 0xff, 0xff, true, 0xff, 0xff},
    {"Razer Viper Ultimate (Wireless)", 0x007b, 0, 59900, 20000, 5, 0xff, 0xff, 0xff, 0xff, true, 0xff, 0xff},
    {"Razer Viper V2 Pro (Wired)", 0x00a5, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Viper V2 Pro (Wireless)", 0x00a6, 0, 31000, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Viper V3 HyperSpeed", 0x00b8, 0, 59900, 30000, 5, 0x1f, 0x1f, 0x1f, 0x1f, false, 0x1f, 0x1f},
    {"Razer Viper V3 Pro (Wired)", 0x00c0, 0, 31000, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},
    {"Razer Viper V3 Pro (Wireless)", 0x00c1, 0, 59900, 35000, 5, 0x1f, 0x1f, 0x1f, 0x1f, true, 0x1f, 0x1f},

};
// clang-format on

template <class Group>
int txn_of(const std::optional<Group>& group) {
    // Serves each group type with a txn member. The result is int, so -1 cannot be mistaken for a
    // real id, which lies between 0 and 255.
    return group ? group->txn : -1;
}

// For an optional byte this plain function and the template above both match, and overload
// resolution prefers the plain one. Without it the template would be chosen and fail to compile,
// because a byte has no txn member.
int txn_of(const std::optional<std::uint8_t>& txn) {
    return txn ? *txn : -1;
}

}  // namespace

TEST(Catalogue, EveryRowMatchesTheFixture) {
    const auto all = catalogue();
    // Must be an ASSERT: the loop indexes ROWS by the catalogue's position and would run past its
    // end if the catalogue were longer.
    ASSERT_EQ(all.size(), std::size(ROWS));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const DeviceSpec& spec = all[i];
        const Row& row = ROWS[i];
        // Rows are counted from 1 in the trace. When a model is missing from one side, each row
        // from that point on fails, so the first row reported is the one to look at.
        SCOPED_TRACE(fmt::format("row {}: {}", i + 1, row.name));
        EXPECT_EQ(spec.name, row.name);
        EXPECT_EQ(spec.vid, RAZER_VID);
        EXPECT_EQ(spec.pid, row.pid);
        EXPECT_EQ(spec.interface, row.interface);
        EXPECT_EQ(spec.response_delay.count(), row.answer_us);
        // The small unsigned field and -1 meet as int in the conditional, so an absent group
        // really compares as -1 and not as 65535.
        EXPECT_EQ(spec.dpi ? spec.dpi->max : -1, row.dpi_max);
        EXPECT_EQ(spec.dpi ? spec.dpi->max_stages : -1, row.stages);
        EXPECT_EQ(txn_of(spec.dpi), row.dpi);
        EXPECT_EQ(txn_of(spec.idle), row.idle);
        EXPECT_EQ(txn_of(spec.polling), row.polling);
        EXPECT_EQ(txn_of(spec.battery), row.battery);
        // The && gives a plain bool and looks at charging_read only when the battery group is
        // there.
        EXPECT_EQ(spec.battery && spec.battery->charging_read, row.charging_read);
        EXPECT_EQ(txn_of(spec.firmware_txn), row.firmware);
        EXPECT_EQ(txn_of(spec.serial_txn), row.serial);
    }
}

namespace {

// The lighting of every model, transcribed from the field table of what each model can light,
// not from the catalogue's source. A zone reads "Name LED: parts" and zones are joined by " | ",
// in match order. Parts: "br SET TXN" for brightness (TXN/READ when the read has its own id,
// @LED when another LED carries it), then "EFFECTS SET TXN" per command set. Effects: N none,
// On, S static, Sp spectrum, W wave, R reactive, B breath (random, one and two colours), B1
// breath with one colour only, Bl blinking. Sets: X class 0x0F, XF static through a frame row,
// S class 0x03 per LED, S* the same with "on" steady, SM class 0x03 whole mouse, M class 0x03
// command 0x0D, D the dock. Frame: "SET SIZE UPLOAD[/SHOW]" of the per-LED colours.
struct LightRow {
    std::uint16_t pid;
    // Owns its text, since most rows are pieced together from local strings that end with
    // light_rows(). The frame column can be a view because it is given only literals.
    std::string zones;
    // Compared with the record's column count, or with 0 when the model has no lighting. It can be
    // above 0 without a frame: the Basilisk Mobile rows have 2 and the Naga Trinity 3, each with
    // an empty frame column.
    int leds;
    std::string_view frame;
};

// clang-format off
std::vector<LightRow> light_rows() {
    // Pieces shared by many rows. Changing one changes what is expected of each model built from
    // it, so a correction for a single model belongs in that model's row, or in a new piece. The
    // suffix of the first four gives the transaction id, which is the same for brightness and
    // effects.
    const std::string classic_3f = "br X 3f; N S Sp R B X 3f";
    const std::string classic_1f = "br X 1f; N S Sp R B X 1f";
    // Differs from the classic pieces by W alone, which stands before R because effects_text()
    // writes it in that place.
    const std::string wave_3f = "br X 3f; N S Sp W R B X 3f";
    const std::string wave_1f = "br X 1f; N S Sp W R B X 1f";
    const std::string plain_wave = "br X 1f; N S Sp W X 1f";
    const std::string lancehead = "Logo 04: " + wave_3f + " | Scroll 01: " + wave_3f +
                                  " | Left 11: " + wave_3f + " | Right 10: " + wave_3f;
    // Brightness is written with 3f and read with 1f, hence the slash. Turning the light off and
    // setting a colour belong to two command sets here, so N and S stand in separate parts
    // although their id is the same.
    const std::string mobile = "Matrix 00: br X 3f/1f; N X 1f; S XF 1f";
    // The model's zones are not alike: the two side strips have the wave, the logo and the wheel
    // do not.
    const std::string ultimate = "Logo 04: " + classic_1f + " | Scroll 01: " + classic_1f +
                                 " | Left 11: " + wave_1f + " | Right 10: " + wave_1f;
    const std::string v3_pro =
        "Logo 04: " + plain_wave + " | Scroll 01: " + plain_wave + " | Matrix 00: " + plain_wave;
    const std::string phantom = "Scroll 01: " + plain_wave + " | Matrix 00: " + plain_wave;
    const std::string pro_click = "Matrix 00: " + plain_wave;
    const std::string logo_on = "Logo 04: N On S 3f";
    const std::string logo_scroll_on = "Logo 04: N On S 3f | Scroll 01: N On S 3f";
    const std::string naga_on = logo_scroll_on + " | Backlight 05: N On S 3f";
    const std::string logo_3f = "Logo 04: " + classic_3f;
    const std::string logo_1f = "Logo 04: " + classic_1f;
    const std::string logo_scroll_3f = logo_3f + " | Scroll 01: " + classic_3f;
    const std::string logo_scroll_1f = logo_1f + " | Scroll 01: " + classic_1f;
    // B1 instead of B: of the three breath kinds only the one with a single colour is expected.
    const std::string essential = "Logo 04: br X 3f; N S B1 X 3f | Scroll 01: br X 3f; N S B1 X 3f";
    const std::string chroma = "Logo 04: br S ff; N S Sp B1 Bl S 3f | Scroll 01: br S ff; N S Sp B1 Bl S 3f";
    const std::string scroll_colour = "Scroll 01: br S ff; N S Sp S 3f";
    const std::string epic_chroma = "Scroll 01: br S ff; N S Sp B1 S 3f | Backlight 05: br S ff; N S Sp B1 S 3f";
    // The brightness part ends in @05: the command goes to LED 05, although the zone's own id is
    // 00. The breath effects form a part of their own because their transaction id is 3f, while
    // the other effects use ff.
    const std::string mamba_2015 = "Matrix 00: br S ff@05; N S Sp W R SM ff; B SM 3f";
    // One zone served by three command sets, all with id 1f. Only the first effect part carries
    // @05; the static colour and N have no LED of their own. The order of the parts is that of the
    // groups in the record, so N comes last here.
    const std::string naga_pro_matrix = "Matrix 00: br X 1f; Sp R B M 1f@05; S XF 1f; N X 1f";
    const std::string m_3f = "br S 3f; N S Sp R B M 3f";
    // Differs from m_3f only in the brightness id. The ff in the name does not extend to the
    // effects, which use 3f in both.
    const std::string m_ff = "br S ff; N S Sp R B M 3f";
    // Rows stand in the same order as ROWS, that is, by sort_key() of the name and not by product
    // id. An empty zones text means a model with no lighting group.
    return {
        {0x0020, logo_on, 0, ""},
        {0x005e, logo_on, 0, ""},
        {0x0042, logo_on, 0, ""},
        {0x006a, logo_3f, 0, ""},
        {0x006b, logo_3f, 0, ""},
        {0x005b, chroma, 0, ""},
        {0x0062, "", 0, ""},
        {0x0064, logo_scroll_3f, 2, "X 47 3f"},
        {0x0065, logo_3f, 1, "X 47 3f"},
        {0x00d4, mobile, 2, ""},
        {0x00d3, mobile, 2, ""},
        {0x0088, ultimate, 14, "X 47 1f"},
        {0x0086, ultimate, 14, "X 47 1f"},
        {0x0085, logo_scroll_1f, 2, "X 47 1f"},
        {0x0099, "Logo 04: br X 1f; S Sp W X 1f | Scroll 01: br X 1f; S Sp W X 1f | Matrix 00: br X 1f; S Sp W X 1f", 11, "X 47 1f"},
        {0x00cb, v3_pro, 11, "X 47 1f"},
        {0x00d6, phantom, 12, "X 47 1f"},
        {0x00d7, phantom, 12, "X 47 1f"},
        {0x00cc, v3_pro, 13, "X 47 1f"},
        {0x00cd, v3_pro, 13, "X 47 1f"},
        {0x00aa, v3_pro, 13, "X 47 1f"},
        {0x00ab, v3_pro, 13, "X 47 1f"},
        {0x00b9, "Scroll 01: " + wave_1f, 0, ""},
        {0x0083, "", 0, ""},
        {0x00a3, "Logo 04: br X 1f; N S Sp R X 1f; B X 3f", 0, ""},
        {0x00af, v3_pro, 0, ""},
        {0x00b0, v3_pro, 0, ""},
        {0x0038, logo_on, 0, ""},
        {0x004f, "Logo 04: br S ff; N On S* 3f | Scroll 01: br S ff; N On S* 3f", 0, ""},
        {0x0037, "Logo 04: N S B1 Bl S 3f | Scroll 01: N S B1 Bl S 3f", 0, ""},
        {0x0054, "Logo 04: br S ff; N S B1 Bl S 3f | Scroll 01: br S ff; N S B1 Bl S 3f", 0, ""},
        {0x0043, chroma, 0, ""},
        {0x005c, logo_scroll_3f, 2, "X 47 3f"},
        {0x006e, essential, 0, ""},
        {0x0098, "Logo 04: br X 3f; N S B1 X 3f", 0, ""},
        {0x0071, essential, 0, ""},
        {0x0084, logo_scroll_3f, 2, "X 47 3f"},
        {0x00a1, logo_1f, 1, "X 47 1f"},
        {0x008c, logo_3f, 1, "X 47 3f"},
        {0x007c, logo_3f, 1, "X 47 3f"},
        {0x007d, logo_3f, 1, "X 47 3f"},
        {0x009c, "", 0, ""},
        {0x00b2, "", 0, ""},
        {0x00c4, "", 0, ""},
        {0x00c5, "", 0, ""},
        {0x00b6, "", 0, ""},
        {0x00c2, "", 0, ""},
        {0x00b7, "", 0, ""},
        {0x00c3, "", 0, ""},
        {0x00be, "", 0, ""},
        {0x00bf, "", 0, ""},
        {0x004c, mamba_2015, 21, "SM 0C ff"},
        {0x00b3, "", 0, ""},
        {0x002f, logo_scroll_on, 0, ""},
        {0x0060, lancehead, 16, "X 47 3f"},
        {0x0059, lancehead, 16, "X 47 3f"},
        {0x005a, lancehead, 16, "X 47 3f"},
        {0x006f, lancehead, 16, "X 47 3f"},
        {0x0070, lancehead, 16, "X 47 3f"},
        {0x0024, scroll_colour, 0, ""},
        {0x0025, scroll_colour, 0, ""},
        {0x0044, mamba_2015, 15, "SM 0C 80/ff"},
        {0x0045, "Matrix 00: br D ff; N S Sp W R SM ff; B SM 3f", 15, "SM 0C 80"},
        {0x006c, "Logo 04: " + wave_1f + " | Scroll 01: " + wave_1f + " | Left 11: " + wave_1f +
                     " | Right 10: " + wave_1f, 20, "X 3n+5 1f"},
        {0x0046, mamba_2015, 16, "SM 0C ff"},
        {0x0072, logo_scroll_3f, 16, "X 47 3f"},
        {0x0073, logo_scroll_3f, 16, "X 47 3f"},
        {0x0015, naga_on, 0, ""},
        {0x002e, naga_on, 0, ""},
        {0x0040, "", 0, ""},
        {0x0053, "Logo 04: " + m_ff + " | Scroll 01: " + m_ff + " | Backlight 05: " + m_ff, 3, "X 47 3f"},
        {0x001f, scroll_colour, 0, ""},
        {0x003e, epic_chroma, 0, ""},
        {0x003f, epic_chroma, 0, ""},
        {0x0041, logo_scroll_on, 0, ""},
        {0x0036, logo_scroll_on, 0, ""},
        {0x0050, "Logo 04: " + m_3f + " | Scroll 01: " + m_3f + " | Backlight 05: " + m_3f, 3, "SM 0B 3f"},
        {0x008d, "Logo 04: " + wave_1f + " | Scroll 01: " + wave_1f + " | Right 10: " + wave_1f, 3, "X 3n+5 1f"},
        {0x008f, "Logo 04: " + wave_1f + " | Scroll 01: " + wave_1f + " | " + naga_pro_matrix, 3, "X 3n+5 1f"},
        {0x0090, "Logo 04: " + wave_1f + " | Scroll 01: " + wave_1f + " | " + naga_pro_matrix, 3, "X 3n+5 1f"},
        {0x0067, "Matrix 00: br X 3f; S XF 1f", 3, ""},
        {0x00b4, "", 0, ""},
        {0x00a7, "Logo 04: " + wave_1f + " | " + naga_pro_matrix, 3, "X 3n+5 1f"},
        {0x00a8, "Logo 04: " + wave_1f + " | " + naga_pro_matrix, 3, "X 3n+5 1f"},
        {0x0096, "Scroll 01: " + wave_1f + " | Left 11: " + wave_1f, 2, "X 3n+5 1f"},
        {0x0013, "", 0, ""},
        {0x0039, "Scroll 01: N On S 3f", 0, ""},
        {0x0048, "Scroll 01: br S ff; N On S 3f | Matrix 00: N S Sp R SM ff; B SM 3f", 0, ""},
        {0x0095, "", 0, ""},
        {0x0094, "", 0, ""},
        {0x0032, "Scroll 01: br S ff; N On S 3f", 0, ""},
        {0x009a, "", 0, ""},
        {0x0077, "", 0, ""},
        {0x00c7, pro_click, 0, ""},
        {0x00c8, pro_click, 0, ""},
        {0x00d0, pro_click, 0, ""},
        {0x00d1, pro_click, 0, ""},
        {0x0080, "", 0, ""},
        {0x0034, logo_scroll_on, 0, ""},
        {0x0078, logo_3f, 1, "X 47 3f"},
        {0x0091, logo_1f, 0, ""},
        {0x008a, logo_3f, 1, "X 47 3f"},
        {0x009e, "", 0, ""},
        {0x009f, "", 0, ""},
        {0x007a, logo_3f, 1, "X 47 3f"},
        {0x007b, logo_3f, 1, "X 47 3f"},
        {0x00a5, "", 0, ""},
        {0x00a6, "", 0, ""},
        {0x00b8, "", 0, ""},
        {0x00c0, "", 0, ""},
        {0x00c1, "", 0, ""},
    };
}
// clang-format on

std::string effects_text(EffectMask m) {
    // Tests one bit of the mask. The numbers used below have to agree with effect_code(): 0 none,
    // 1 static, 2 spectrum, 3 to 5 the breath kinds, 6 reactive, 7 wave, 8 blinking, 9 on.
    const auto has = [&](unsigned bit) { return (m >> bit) & 1u; };
    std::vector<std::string_view> out;
    // The order of output is the notation's own, not that of the bits, and the fixture relies on
    // it. Mask 0x7f reads "N S Sp R B"; adding bit 7 gives 0xff and "N S Sp W R B"; bits 0, 9 and
    // 1 read "N On S".
    if (has(0)) out.push_back("N");
    if (has(9)) out.push_back("On");
    if (has(1)) out.push_back("S");
    if (has(2)) out.push_back("Sp");
    if (has(7)) out.push_back("W");
    if (has(6)) out.push_back("R");
    // The three breath kinds shrink to one letter only when all are present. Bit 4 alone gives B1.
    // Any other mixture, such as 0x18 with bits 3 and 4, falls through to "B?", which no fixture
    // row contains, so the comparison fails and shows the odd record instead of hiding it.
    if (has(3) && has(4) && has(5)) {
        out.push_back("B");
    } else if (has(4) && !has(3) && !has(5)) {
        out.push_back("B1");
    } else if (has(3) || has(5)) {
        out.push_back("B?");  // a breath kind without the others: not in the field table
    }
    if (has(8)) out.push_back("Bl");
    return fmt::format("{}", fmt::join(out, " "));
}

std::string_view set_text(LightingCommands c) {
    // There is no default label, so a compiler with switch warnings on can point out an enumerator
    // that was added without a text. A value that matches no case ends in "?", which does not
    // occur in the fixture and therefore fails the comparison.
    switch (c) {
        case LightingCommands::Extended:
            return "X";
        case LightingCommands::FrameStatic:
            return "XF";
        case LightingCommands::Standard:
            return "S";
        case LightingCommands::StandardSteady:
            return "S*";
        case LightingCommands::Matrix:
            return "SM";
        case LightingCommands::MouseExtended:
            return "M";
    }
    return "?";
}

// An overload for the separate brightness enumeration; the argument's type picks the function. "D"
// is expected for one model only, the wireless Mamba 2015.
std::string_view set_text(BrightnessCommands c) {
    switch (c) {
        case BrightnessCommands::Extended:
            return "X";
        case BrightnessCommands::Standard:
            return "S";
        case BrightnessCommands::Dock:
            return "D";
    }
    return "?";
}

// An absent LED gives no text at all, and 0x05 gives "@05". A LED that is present is written even
// if it equals the zone's own id, so a record that states it needlessly does not match a fixture
// without it.
std::string led_text(std::optional<std::uint8_t> led) {
    return led ? fmt::format("@{:02x}", *led) : "";
}

std::string zones_text(const DeviceSpec& spec) {
    // A model without lighting gives the same empty text as the empty fixture rows.
    if (!spec.lighting) return "";
    std::vector<std::string> zones;
    for (const Zone& z : spec.lighting->zones) {
        std::vector<std::string> parts;
        if (const auto& b = z.brightness) {
            // The read id appears only when it differs from the write id: 3f and 1f give "br X
            // 3f/1f", while 1f for both gives "br X 1f". The fixture must leave out the repeated
            // id for the same reason.
            std::string read = b->read_txn != b->txn ? fmt::format("/{:02x}", b->read_txn) : "";
            parts.push_back(fmt::format("br {} {:02x}{}{}", set_text(b->commands), b->txn, read,
                                        led_text(b->led)));
        }
        // Groups are written in the record's own order, after brightness. Swapping two groups in
        // the catalogue therefore fails the test even if the zone can light exactly the same
        // effects.
        for (const EffectGroup& g : z.groups) {
            if (g.effects == 0) continue;
            parts.push_back(fmt::format("{} {} {:02x}{}", effects_text(g.effects),
                                        set_text(g.commands), g.txn, led_text(g.led)));
        }
        // Zone name, LED id and parts make one entry, such as "Matrix 00: br X 3f; S XF 1f" for
        // the Naga Trinity.
        zones.push_back(fmt::format("{} {:02x}: {}", z.name, z.led_id, fmt::join(parts, "; ")));
    }
    // Zones also keep the record's order, which the notation treats as meaningful because it is
    // the order of matching.
    return fmt::format("{}", fmt::join(zones, " | "));
}

std::string frame_text(const DeviceSpec& spec) {
    // The second test runs only if lighting is present, so the frame is never looked up in an
    // empty optional.
    if (!spec.lighting || !spec.lighting->frame) return "";
    const FrameSpec& f = *spec.lighting->frame;
    std::string_view set = "?";
    switch (f.commands) {
        case FrameCommands::Extended:
            // The size flag matters for this command set alone; the two matrix sets have a fixed
            // text and ignore it.
            set = f.sized_to_columns ? "X 3n+5" : "X 47";
            break;
        case FrameCommands::MatrixRow:
            set = "SM 0B";
            break;
        case FrameCommands::MatrixOneRow:
            set = "SM 0C";
            break;
    }
    // Upload and show are separate requests and may use different ids. The wired Mamba 2015
    // uploads with 80 and shows with ff, giving "SM 0C 80/ff"; the wireless one uses 80 for both
    // and gives "SM 0C 80".
    std::string show = f.show_txn != f.upload_txn ? fmt::format("/{:02x}", f.show_txn) : "";
    return fmt::format("{} {:02x}{}", set, f.upload_txn, show);
}

}  // namespace

TEST(Catalogue, EveryLightingColumnMatchesTheFixture) {
    const auto all = catalogue();
    const auto rows = light_rows();
    // Stops before the loop, which uses one index for both sequences.
    ASSERT_EQ(all.size(), rows.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const DeviceSpec& spec = all[i];
        const LightRow& row = rows[i];
        SCOPED_TRACE(fmt::format("row {}: {}", i + 1, label(spec)));
        // Compared first so that a shifted or swapped row is seen as a wrong id, not only as a
        // puzzling difference in the lighting text.
        EXPECT_EQ(spec.pid, row.pid);
        EXPECT_EQ(zones_text(spec), row.zones);
        // Zero is expected both for a model without lighting and for one whose zones have no
        // column count, such as the Cobra.
        EXPECT_EQ(spec.lighting ? spec.lighting->columns : 0, row.leds);
        EXPECT_EQ(frame_text(spec), row.frame);
    }
}

// The models with a motorised scroll wheel, transcribed from the owners' list rather than from
// the catalogue's rows; every other model must be without the group.
TEST(Catalogue, ScrollWheelModels) {
    const std::set<std::uint16_t> wheels{0x0099, 0x00aa, 0x00ab, 0x00cb,
                                         0x00cc, 0x00cd, 0x00d6, 0x00d7};
    for (const DeviceSpec& spec : catalogue()) {
        SCOPED_TRACE(label(spec));
        // Compares presence with membership, so a wheel model that lost the group and another
        // model that gained it both fail. As an ASSERT it ends the test at the first such model.
        ASSERT_EQ(spec.scroll.has_value(), wheels.contains(spec.pid));
        if (!spec.scroll) continue;
        EXPECT_EQ(spec.scroll->txn, 0x1f);
        EXPECT_EQ(spec.scroll->commands, ScrollCommands::Motor);
    }
}

// save lists every id under which a mouse appears: rows whose names agree once a parenthesis
// naming only the connection is gone. Editions and years are other mice.
TEST(Catalogue, MouseNameDropsOnlyTheConnection) {
    // Pairs of a full name and the mouse name expected from it. A parenthesis goes only if all it
    // says concerns the connection, and "alt PID" beside "Wireless" counts as that. "(Wired, Red)"
    // stays whole because of the colour, and a name that is nothing but "(Wired)" stays too, as
    // otherwise no name would be left.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Razer Naga Pro (Wired)", "Razer Naga Pro"},
        {"Razer Naga Pro (Wireless)", "Razer Naga Pro"},
        {"Razer Orochi V2 (Bluetooth)", "Razer Orochi V2"},
        {"Razer Atheris (Receiver)", "Razer Atheris"},
        {"Razer DeathAdder V3 Pro (Wireless, alt PID)", "Razer DeathAdder V3 Pro"},
        {"Razer Cobra", "Razer Cobra"},
        {"Razer Naga Hex (Red)", "Razer Naga Hex (Red)"},
        {"Razer DeathAdder Essential (White Edition)", "Razer DeathAdder Essential (White Edition)"},
        {"Razer DeathAdder Essential (2021)", "Razer DeathAdder Essential (2021)"},
        {"Razer Mouse (Wired, Red)", "Razer Mouse (Wired, Red)"},
        {"(Wired)", "(Wired)"},
    };
    for (const auto& [name, mouse] : cases) {
        // The function works on the text alone, so a case need not be a model in the catalogue;
        // "Razer Mouse" is not one.
        EXPECT_EQ(orlix::hid::mouse_name(name), mouse) << name;
    }
}
