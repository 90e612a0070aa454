#include "orlix/hid/notification.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace orlix::hid {

namespace {

// Notification ids.
constexpr std::uint8_t CONNECTION = 0x09;
constexpr std::uint8_t POWER = 0x0C;
constexpr std::uint8_t BATTERY = 0x31;
constexpr std::uint8_t ARRIVAL = 0x35;  // second stream only

// Connection statuses.
constexpr std::uint8_t STATUS_NOT_GIVEN = 0x00;  // older receivers send no parameters
constexpr std::uint8_t STATUS_OFFLINE = 0x02;
constexpr std::uint8_t STATUS_ONLINE = 0x03;

Notification connection(std::uint8_t status, bool unspecified_is_online) {
    if (status == STATUS_ONLINE || (unspecified_is_online && status == STATUS_NOT_GIVEN)) {
        return {Notification::Kind::Online};
    }
    if (status == STATUS_OFFLINE) return {Notification::Kind::Offline};
    return {};
}

}  // namespace

Notification classify_notification(std::span<const std::uint8_t> report) {
    if (report.empty()) return {};
    const std::uint8_t id = report[0];
    if (id != NOTIFY_REPORT_ID && id != NOTIFY_SECOND_REPORT_ID) return {};
    // Bluetooth repeats the report id. On the first stream no notification has the id 0x05, so
    // the repeat is plain; on the second, where 0x09 is also a notification id, only the
    // length tells: the repeated layout is one byte longer.
    std::size_t at = 1;
    if (report.size() > 1 && report[1] == id &&
        (id == NOTIFY_REPORT_ID || report.size() > NOTIFY_REPORT_LEN)) {
        at = 2;
    }
    // The notification id and the 14 data bytes must all be there.
    if (report.size() < at + NOTIFY_REPORT_LEN - 1) return {};
    const std::span<const std::uint8_t> data = report.subspan(at + 1);
    switch (report[at]) {
        case CONNECTION:
            return connection(data[0], true);
        case ARRIVAL:
            if (id != NOTIFY_SECOND_REPORT_ID) return {};
            return connection(data[0], false);
        case BATTERY:
            return {Notification::Kind::Battery, data[0]};
        case POWER:
            return {Notification::Kind::Power, 0, (data[0] & 0x01) != 0};
        default:
            return {};
    }
}

bool declares_notifications(std::span<const std::uint8_t> descriptor) {
    // Short items only carry what matters here; long items (0xFE) are skipped whole.
    constexpr std::uint8_t MAIN = 0, GLOBAL = 1, LOCAL = 2;
    constexpr std::uint8_t INPUT = 0x8, COLLECTION = 0xA, END_COLLECTION = 0xC;
    constexpr std::uint8_t USAGE_PAGE = 0x0, REPORT_ID = 0x8, USAGE = 0x0;
    constexpr std::uint32_t GENERIC_DESKTOP = 0x01, APPLICATION = 0x01;

    std::uint32_t usage_page = 0;
    std::uint32_t report_id = 0;
    // The first usage since the last main item (page in the upper half); none seen: all ones.
    constexpr std::uint32_t NO_USAGE = 0xFFFFFFFF;
    std::uint32_t first_usage = NO_USAGE;
    int depth = 0;
    bool candidate = false;  // inside a top-level Generic Desktop / usage 0 application
    for (std::size_t i = 0; i < descriptor.size();) {
        const std::uint8_t prefix = descriptor[i];
        if (prefix == 0xFE) {  // long item: size, tag, data
            if (i + 1 >= descriptor.size()) return false;
            i += 3 + std::size_t{descriptor[i + 1]};
            continue;
        }
        const std::size_t size = (prefix & 0x3) == 3 ? 4 : (prefix & 0x3);
        if (i + 1 + size > descriptor.size()) return false;
        std::uint32_t value = 0;
        for (std::size_t b = 0; b < size; ++b)
            value |= std::uint32_t{descriptor[i + 1 + b]} << (8 * b);
        const std::uint8_t type = (prefix >> 2) & 0x3;
        const std::uint8_t tag = prefix >> 4;
        i += 1 + size;

        if (type == GLOBAL && tag == USAGE_PAGE) usage_page = value;
        if (type == GLOBAL && tag == REPORT_ID) report_id = value;
        if (type == LOCAL && tag == USAGE && first_usage == NO_USAGE) {
            // A 4-byte usage names its own page in the upper half.
            first_usage = size == 4 ? value : (usage_page << 16) | value;
        }
        if (type != MAIN) continue;
        if (tag == COLLECTION) {
            if (depth == 0) {
                candidate = value == APPLICATION && first_usage == (GENERIC_DESKTOP << 16);
            }
            ++depth;
        } else if (tag == END_COLLECTION) {
            if (depth > 0 && --depth == 0) candidate = false;
        } else if (tag == INPUT && candidate && report_id == NOTIFY_REPORT_ID) {
            return true;
        }
        first_usage = NO_USAGE;  // local items last until the next main item
    }
    return false;
}

namespace {

/// The entries of a directory whose names contain `mark`, sorted.
std::vector<std::string> entries(const std::string& dir, char mark) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return names;
    while (const dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name.find(mark) != std::string_view::npos) names.emplace_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    std::uint8_t chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

}  // namespace

std::optional<std::string> find_notification_node(std::string_view node, std::string_view sysfs) {
    const std::string_view name = node.substr(node.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    // device: the node's hid device; above it its USB interface, then the USB device, whose
    // interfaces ("1-2:1.0") each hold their hid devices ("0003:1532:00A3.0004").
    const std::string usb_device =
        std::string(sysfs) + "/class/hidraw/" + std::string(name) + "/device/../..";
    for (const std::string& interface : entries(usb_device, ':')) {
        const std::string interface_dir = usb_device + "/" + interface;
        for (const std::string& hid : entries(interface_dir, '.')) {
            const std::string hid_dir = interface_dir + "/" + hid;
            if (!declares_notifications(read_file(hid_dir + "/report_descriptor"))) continue;
            for (const std::string& found : entries(hid_dir + "/hidraw", 'h')) {
                if (found.starts_with("hidraw")) return "/dev/" + found;
            }
        }
    }
    return std::nullopt;
}

ReadEnd read_end(int error, bool node_exists) {
    if (error == EINTR) return ReadEnd::Interrupted;
    if (error == ENODEV || !node_exists) return ReadEnd::Gone;
    return ReadEnd::Failed;
}

Result<NotificationNode, int> NotificationNode::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    return NotificationNode(path, fd);
}

NotificationNode::NotificationNode(NotificationNode&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

NotificationNode::~NotificationNode() {
    if (fd_ >= 0) ::close(fd_);
}

NotificationNode::Read NotificationNode::read(std::span<std::uint8_t> buffer) const {
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n >= 0) return {ReadEnd::Report, static_cast<std::size_t>(n)};
    const int error = errno;
    if (error == EINTR) return {ReadEnd::Interrupted, 0, error};
    // hidraw wakes a blocked reader of an unplugged device with EIO, and refuses opens of
    // its node from then on (ENODEV, or ENOENT once the node is removed).
    const int probe = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (probe >= 0) ::close(probe);
    return {read_end(error, probe >= 0), 0, error};
}

}  // namespace orlix::hid
