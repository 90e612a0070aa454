// Scroll wheel requests and answers without a device: the bytes come from the model's scroll
// group, a model without one gets no request at all, and answers the wheel cannot give are
// told apart from the ones it can.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "orlix/hid/scroll.hpp"

using namespace orlix::hid;

namespace {

// The Basilisk V3 with a transaction id no other of its groups uses, so that a request built
// with the wrong one shows.
DeviceSpec wheel(std::uint8_t txn) {
    DeviceSpec spec = *find_spec(RAZER_VID, 0x0099);
    spec.scroll = ScrollSpec{txn};
    return spec;
}

Report request(std::uint8_t txn, std::uint8_t cmd, std::initializer_list<std::uint8_t> args) {
    Report r = Report::request(txn, 0x02, cmd, 0x02);
    std::copy(args.begin(), args.end(), r.arguments.begin());
    return r;
}

Report answer(std::uint8_t storage, std::uint8_t value) {
    Report r;
    r.status = 0x02;
    r.arguments[0] = storage;
    r.arguments[1] = value;
    return r;
}

}  // namespace

TEST(Scroll, RequestsOfEachSetting) {
    const DeviceSpec spec = wheel(0x2a);
    const struct {
        ScrollSetting setting;
        std::uint8_t set_command, get_command;
    } cases[] = {
        {ScrollSetting::Mode, 0x14, 0x94},
        {ScrollSetting::Acceleration, 0x16, 0x96},
        {ScrollSetting::SmartReel, 0x17, 0x97},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("command {:02x}", c.set_command));
        auto get = get_scroll_request(spec, c.setting);
        ASSERT_TRUE(get.ok());
        EXPECT_EQ(*get, request(0x2a, c.get_command, {0x01}).echoing(1));
        for (const bool on : {false, true}) {
            auto set = set_scroll_request(spec, c.setting, on);
            ASSERT_TRUE(set.ok());
            EXPECT_EQ(*set,
                      request(0x2a, c.set_command, {0x01, on ? std::uint8_t{1} : std::uint8_t{0}}));
        }
    }
}

TEST(Scroll, ModelWithoutAWheelGetsNoRequest) {
    DeviceSpec spec = wheel(0x1f);
    spec.scroll.reset();
    for (const auto setting :
         {ScrollSetting::Mode, ScrollSetting::Acceleration, ScrollSetting::SmartReel}) {
        const auto get = get_scroll_request(spec, setting);
        ASSERT_FALSE(get.ok());
        EXPECT_EQ(get.error(), DeviceError::command_not_supported());
        const auto set = set_scroll_request(spec, setting, true);
        ASSERT_FALSE(set.ok());
        EXPECT_EQ(set.error(), DeviceError::command_not_supported());
    }
}

TEST(Scroll, Answers) {
    // The value is argument byte 1; byte 0 is the storage byte the mouse hands back.
    EXPECT_EQ(*read_scroll_mode(answer(0x01, 0x00)), ScrollMode::Tactile);
    EXPECT_EQ(*read_scroll_mode(answer(0x00, 0x01)), ScrollMode::FreeSpin);
    for (const std::uint8_t unknown : {0x02, 0x80, 0xff}) {
        const auto mode = read_scroll_mode(answer(0x01, unknown));
        ASSERT_FALSE(mode.ok()) << int{unknown};
        EXPECT_EQ(mode.error(),
                  DeviceError::invalid_argument("device returned unknown scroll mode"));
    }
    EXPECT_FALSE(read_scroll_switch(answer(0x01, 0x00)));
    EXPECT_TRUE(read_scroll_switch(answer(0x00, 0x01)));
    EXPECT_TRUE(read_scroll_switch(answer(0x01, 0x02))) << "any value but 0 is on";
}
