// Matching the HID snapshot against the catalogue, without hidapi.
#include <gtest/gtest.h>

#include "list.hpp"
#include "orlix/hid/transport.hpp"

using namespace orlix;
using hid::HidRecord;

TEST(ListSupported, MatchesIdsAndInterfaceInEnumerationOrder) {
    // Three records must drop out: hidraw0 has another vendor id, hidraw1 is a known product on
    // the wrong interface, and hidraw5 has a product id the catalogue lacks. The other three keep
    // their snapshot order. hidraw3 and hidraw4 share ids and serial, yet both are listed, so
    // nothing is merged by serial.
    const auto ctx = hid::HidContext::from_records({
        {"/dev/hidraw0", 0x046d, 0xc077, 0, "kbd"},
        {"/dev/hidraw1", 0x1532, 0x00a3, 1, "SN1"},
        {"/dev/hidraw2", 0x1532, 0x008a, 0, std::nullopt},
        {"/dev/hidraw3", 0x1532, 0x005b, 0, "SN3"},
        {"/dev/hidraw4", 0x1532, 0x005b, 0, "SN3"},
        {"/dev/hidraw5", 0x1532, 0xffff, 0, "x"},
    });
    const auto listed = hid::list_supported(ctx);
    std::string text;
    // Each line brings its own newline, and a record without a serial prints as "?".
    for (const auto& d : listed) text += list_line(d);
    EXPECT_EQ(text,
              "Razer Viper Mini (1532:008a) iface=0 serial=?\n"
              "Razer Abyssus V2 (1532:005b) iface=0 serial=SN3\n"
              "Razer Abyssus V2 (1532:005b) iface=0 serial=SN3\n");
}

TEST(OpenTarget, DecidesWithoutTouchingHidapi) {
    // Every case here fails before hid_open_path could be called: the snapshot is made up.
    const auto empty = hid::HidContext::from_records({});
    const auto iface1 = hid::HidContext::from_records({{"/dev/hidraw0", 0x1532, 0x00a3, 1, {}}});
    struct Case {
        const hid::HidContext* ctx;
        std::optional<hid::VidPid> target;
        std::string error;
    };
    // The catalogue is consulted before the snapshot: with nothing plugged in, 1532:ffff is "not
    // yet supported" while the catalogued 1532:00a3 is "not found". The vendor id counts too, so
    // 046d:00a3 is unsupported. Product 0000 in the first message only fills the place of a
    // missing target; asked for explicitly, it is unsupported.
    const Case cases[] = {
        {&empty, std::nullopt, "no Razer device with VID:PID 1532:0000 found on this system"},
        {&empty, hid::VidPid{0x1532, 0xffff}, "device 1532:ffff is not yet supported by orlix-hid"},
        {&empty, hid::VidPid{0x1532, 0x0000}, "device 1532:0000 is not yet supported by orlix-hid"},
        {&empty, hid::VidPid{0x046d, 0x00a3}, "device 046d:00a3 is not yet supported by orlix-hid"},
        {&empty, hid::VidPid{0x1532, 0x00a3},
         "no Razer device with VID:PID 1532:00a3 found on this system"},
        // Present only on interface 1: tried, and its own not-found error is the one remembered.
        {&iface1, std::nullopt, "no Razer device with VID:PID 1532:00a3 found on this system"},
    };
    for (const auto& c : cases) {
        auto r = hid::open_target(*c.ctx, c.target);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().display(), c.error);
    }
}
