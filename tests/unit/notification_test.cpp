// Notifications: what a report says, which report descriptor declares them, how the node is
// found among a USB device's interfaces, and how a failed read ends.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orlix/hid/notification.hpp"

using orlix::hid::classify_notification;
using orlix::hid::declares_notifications;
using orlix::hid::Notification;
using orlix::hid::ReadEnd;
using Kind = Notification::Kind;

namespace {

/// A report from hex digits, blanks allowed; `pad_to` fills zero bytes up to that length.
std::vector<std::uint8_t> bytes(std::string_view hex, std::size_t pad_to = 16) {
    std::vector<std::uint8_t> out;
    std::string digits;
    for (char c : hex) {
        if (c != ' ') digits += c;
    }
    // Takes two digits at a time, so an odd digit at the end is dropped. A character that is not a
    // hex digit at the start of a pair makes stoul throw.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    // Padding only lengthens. A row that needs a short report therefore has to pass a smaller
    // pad_to, as "short battery" does with 3.
    if (out.size() < pad_to) out.resize(pad_to, 0);
    return out;
}

// A report and the notification it must give. An empty want, the default Notification, stands for
// a report that is ignored.
struct ClassifyCase {
    const char* name;
    std::vector<std::uint8_t> report;
    Notification want;
};

// googletest finds this overload through the namespace of ClassifyCase, so it has to stay in the
// same one. Test listings then show the name instead of raw bytes.
void PrintTo(const ClassifyCase& c, std::ostream* os) {
    *os << c.name;
}

class Classify : public testing::TestWithParam<ClassifyCase> {};

TEST_P(Classify, Report) {
    EXPECT_EQ(classify_notification(GetParam().report), GetParam().want) << GetParam().name;
}

// In a 16-byte report the event code follows the report id. The 17-byte bluetooth form repeats the
// id first, which moves everything on by one: in 05 05 31 20 the code is 0x31 and the level 0x20.
// The same bytes padded to 16 are ignored. Code 0x35 counts only under id 09, while 0x09 counts
// under both. The battery level is passed on raw, and power looks at bit 0 alone, so 0xfe means
// off.
INSTANTIATE_TEST_SUITE_P(
    Notifications, Classify,
    testing::Values(
        ClassifyCase{"online", bytes("05 09 03 01"), {Kind::Online}},
        ClassifyCase{"offline", bytes("05 09 02 01"), {Kind::Offline}},
        ClassifyCase{"older receiver: no parameters", bytes("05 09"), {Kind::Online}},
        ClassifyCase{"other connection status", bytes("05 09 07 01"), {}},
        ClassifyCase{"arrival on the second stream", bytes("09 35 03 01 00 7c"), {Kind::Online}},
        ClassifyCase{"removal on the second stream", bytes("09 35 02 01 00 7c"), {Kind::Offline}},
        ClassifyCase{"arrival on the first stream", bytes("05 35 03 01"), {}},
        ClassifyCase{"connection on the second stream", bytes("09 09 03 01"), {Kind::Online}},
        ClassifyCase{"battery", bytes("05 31 80 00 00 01"), {Kind::Battery, 0x80}},
        ClassifyCase{"battery empty", bytes("05 31 00"), {Kind::Battery, 0}},
        ClassifyCase{"power on", bytes("05 0c 01"), {Kind::Power, 0, true}},
        ClassifyCase{"power off", bytes("05 0c 00"), {Kind::Power, 0, false}},
        ClassifyCase{"power: bit 0 only", bytes("05 0c fe"), {Kind::Power, 0, false}},
        ClassifyCase{"DPI changed: ignored", bytes("05 02 03 20 03 20"), {}},
        ClassifyCase{"unknown 0x10: ignored", bytes("05 10"), {}},
        ClassifyCase{"another report id", bytes("04 09 03 01"), {}}, ClassifyCase{"empty", {}, {}},
        ClassifyCase{"report id alone", bytes("05", 1), {}},
        ClassifyCase{"one byte short", bytes("05 09 03 01", 15), {}},
        ClassifyCase{"short battery", bytes("05 31 10", 3), {}},
        ClassifyCase{"longer than 16 bytes", bytes("05 31 40", 64), {Kind::Battery, 0x40}},
        ClassifyCase{"bluetooth: online", bytes("05 05 09 03 01", 17), {Kind::Online}},
        ClassifyCase{"bluetooth: battery", bytes("05 05 31 20", 17), {Kind::Battery, 0x20}},
        ClassifyCase{"bluetooth: power", bytes("05 05 0c 01", 17), {Kind::Power, 0, true}},
        ClassifyCase{"bluetooth: one byte short", bytes("05 05 31 20", 16), {}},
        ClassifyCase{"bluetooth second stream", bytes("09 09 35 03 01", 17), {Kind::Online}}),
    [](const auto& info) {
        // googletest accepts only letters, digits and underscores in a test name, so "power: bit 0
        // only" becomes power__bit_0_only. Two case names must not become equal after this
        // replacement, because duplicate names are refused.
        std::string s;
        for (const char* c = info.param.name; *c; ++c) s += std::isalnum(*c) ? *c : '_';
        return s;
    });

// The collection as Razer receivers declare it, after a mouse collection on the same node.
const std::vector<std::uint8_t> NOTIFY_COLLECTION = {0x05, 0x01, 0x09, 0x00, 0xa1, 0x01, 0x85, 0x05,
                                                     0x15, 0x00, 0x26, 0xff, 0x00, 0x75, 0x08, 0x95,
                                                     0x0f, 0x09, 0x00, 0x81, 0x02, 0xc0};
// Generic Desktop page as well, but with usage 2 (mouse) and report id 1. It ends with two
// end-collection items because a physical collection is nested in the application one.
const std::vector<std::uint8_t> MOUSE_COLLECTION = {
    0x05, 0x01, 0x09, 0x02, 0xa1, 0x01, 0x85, 0x01, 0x09, 0x01, 0xa1, 0x00, 0x05, 0x09, 0x19,
    0x01, 0x29, 0x05, 0x15, 0x00, 0x25, 0x01, 0x95, 0x05, 0x75, 0x01, 0x81, 0x02, 0xc0, 0xc0};
// A vendor page with one feature report of 90 bytes (count 0x5a, size 8 bits) and no report id, so
// nothing here is an input.
const std::vector<std::uint8_t> VENDOR_FEATURE = {0x06, 0x00, 0xff, 0x09, 0x01, 0xa1, 0x01,
                                                  0x15, 0x00, 0x26, 0xff, 0x00, 0x75, 0x08,
                                                  0x95, 0x5a, 0x09, 0x02, 0xb1, 0x02, 0xc0};

// Joins descriptors the way one node with several collections reports them. The left side is taken
// by value, so the shared constants are not changed.
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a,
                                    const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The match needs page 1, usage 0, report id 5 and an input item, wherever the collection stands
// in the descriptor. In the long-item case 0xfe is followed by a length of 2, a tag and two data
// bytes, so the collection starts at offset 5.
TEST(NotificationDescriptor, FindsTheCollection) {
    EXPECT_TRUE(declares_notifications(NOTIFY_COLLECTION));
    EXPECT_TRUE(declares_notifications(MOUSE_COLLECTION + NOTIFY_COLLECTION));
    // A 4-byte usage that names the Generic Desktop page itself.
    auto long_usage = NOTIFY_COLLECTION;
    // Swaps the two-byte usage item 09 00 for a five-byte one. Its data is little endian, with
    // usage 0x0000 in the low half and page 0x0001 in the high half. The iterators are taken
    // afresh because erase invalidates the old ones.
    long_usage.erase(long_usage.begin() + 2, long_usage.begin() + 4);
    long_usage.insert(long_usage.begin() + 2, {0x0b, 0x00, 0x00, 0x01, 0x00});
    EXPECT_TRUE(declares_notifications(long_usage));
    // A long item before it is skipped whole.
    EXPECT_TRUE(declares_notifications(std::vector<std::uint8_t>{0xfe, 0x02, 0x10, 0xaa, 0xbb} +
                                       NOTIFY_COLLECTION));
}

// The variants below each change one byte of the matching descriptor, so each refusal can be
// traced to one condition. The offsets follow the layout of NOTIFY_COLLECTION and must move with
// it.
TEST(NotificationDescriptor, RefusesOthers) {
    EXPECT_FALSE(declares_notifications(VENDOR_FEATURE));
    EXPECT_FALSE(declares_notifications(MOUSE_COLLECTION));
    EXPECT_FALSE(declares_notifications({}));
    auto other_id = NOTIFY_COLLECTION;
    // Offset 7 is the data byte of the report id item 85 05.
    other_id[7] = 0x04;
    EXPECT_FALSE(declares_notifications(other_id)) << "report id 4";
    auto other_usage = NOTIFY_COLLECTION;
    other_usage[3] = 0x06;
    EXPECT_FALSE(declares_notifications(other_usage)) << "usage 6 (keyboard)";
    auto vendor_page = NOTIFY_COLLECTION;
    vendor_page[1] = 0x0c;
    EXPECT_FALSE(declares_notifications(vendor_page)) << "consumer page";
    auto feature = NOTIFY_COLLECTION;
    // Offset 19 is the item prefix itself: 0x81 is Input and 0xb1 is Feature.
    feature[19] = 0xb1;
    EXPECT_FALSE(declares_notifications(feature)) << "a feature report, not an input";
    // Cut anywhere: never read past the end.
    for (std::size_t n = 0; n < NOTIFY_COLLECTION.size() - 3; ++n) {
        std::vector<std::uint8_t> cut(NOTIFY_COLLECTION.begin(), NOTIFY_COLLECTION.begin() + n);
        EXPECT_FALSE(declares_notifications(cut)) << n << " bytes";
    }
    // A long item that announces 255 data bytes and then stops, without even its tag byte.
    EXPECT_FALSE(declares_notifications(std::vector<std::uint8_t>{0xfe, 0xff}));
}

// The flag tells whether the node still exists. It decides only the ambiguous EIO: with the node
// gone it means unplugged, with the node present a real failure. ENODEV means gone even while the
// node is still there.
TEST(NotificationReadEnd, TellsUnplugFromFailure) {
    EXPECT_EQ(orlix::hid::read_end(ENODEV, true), ReadEnd::Gone);
    EXPECT_EQ(orlix::hid::read_end(EIO, false), ReadEnd::Gone) << "hidraw's EIO, node removed";
    EXPECT_EQ(orlix::hid::read_end(EIO, true), ReadEnd::Failed);
    EXPECT_EQ(orlix::hid::read_end(EINTR, true), ReadEnd::Interrupted);
    EXPECT_EQ(orlix::hid::read_end(EACCES, true), ReadEnd::Failed);
}

namespace fs = std::filesystem;

/// A sysfs tree like the kernel's: one USB device with three interfaces, one hid device and
/// hidraw node each, and the class links.
struct SysfsTree {
    fs::path root;

    // The tag and the process id keep tests and parallel runs apart. Clearing the directory first
    // removes what an aborted run with the same id may have left.
    explicit SysfsTree(const std::string& tag) {
        root =
            fs::temp_directory_path() / ("orlix-sysfs-" + tag + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "class/hidraw");
    }
    ~SysfsTree() { fs::remove_all(root); }

    // Interfaces added to one tree share the usb directory, which is what makes them siblings. The
    // node number has to be unique within a tree, as it names the class link.
    void add(int interface, int node, const std::vector<std::uint8_t>& descriptor) {
        const fs::path usb = root / "devices/pci0000:00/0000:00:14.0/usb1/1-2";
        const fs::path hid = usb / ("1-2:1." + std::to_string(interface)) /
                             ("0003:1532:007C.000" + std::to_string(node));
        const fs::path hidraw = hid / "hidraw" / ("hidraw" + std::to_string(node));
        fs::create_directories(hidraw);
        // The temporary stream closes at the end of the statement, so the descriptor is on disk
        // before a lookup reads it. The directories must exist by then, since a stream creates
        // none.
        std::ofstream(hid / "report_descriptor", std::ios::binary)
            .write(reinterpret_cast<const char*>(descriptor.data()),
                   static_cast<std::streamsize>(descriptor.size()));
        // A relative link is resolved from the directory that holds it, so the target is computed
        // from there: "../.." for the device link. This also keeps lookups inside the temporary
        // tree.
        fs::create_symlink(fs::relative(hid, hidraw), hidraw / "device");
        fs::create_symlink(fs::relative(hidraw, root / "class/hidraw"),
                           root / "class/hidraw" / ("hidraw" + std::to_string(node)));
    }
};

// Starting from node 3, the search has to go up to the USB device and through its other interfaces
// to reach node 5. The name works with or without /dev/, and a node that declares the collection
// itself is its own answer.
TEST(NotificationNode, FoundAmongTheSiblingInterfaces) {
    SysfsTree sys("found");
    sys.add(0, 3, VENDOR_FEATURE);
    sys.add(1, 4, MOUSE_COLLECTION);
    sys.add(2, 5, MOUSE_COLLECTION + NOTIFY_COLLECTION);
    const std::string at = sys.root.string();
    EXPECT_EQ(orlix::hid::find_notification_node("/dev/hidraw3", at), "/dev/hidraw5");
    EXPECT_EQ(orlix::hid::find_notification_node("hidraw3", at), "/dev/hidraw5");
    EXPECT_EQ(orlix::hid::find_notification_node("hidraw5", at), "/dev/hidraw5");
}

// Each of these ends in nullopt rather than an error. "/dev/" leaves no node name at all, and ".."
// would lead out of the class directory if it were used as one.
TEST(NotificationNode, NoneWithoutTheCollection) {
    SysfsTree sys("none");
    sys.add(0, 3, VENDOR_FEATURE);
    sys.add(1, 4, MOUSE_COLLECTION);
    const std::string at = sys.root.string();
    EXPECT_EQ(orlix::hid::find_notification_node("/dev/hidraw3", at), std::nullopt);
    EXPECT_EQ(orlix::hid::find_notification_node("/dev/hidraw9", at), std::nullopt) << "no node";
    EXPECT_EQ(orlix::hid::find_notification_node("/dev/", at), std::nullopt);
    EXPECT_EQ(orlix::hid::find_notification_node("..", at), std::nullopt);
}

}  // namespace
