#pragma once
// Notifications: the input reports a receiver or a wireless mouse sends on its own (connection,
// battery level, external power), the node they arrive on, and what they say.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "orlix/hid/result.hpp"

namespace orlix::hid {

/// The report id of the notification collection, and of the second stream (same layout).
inline constexpr std::uint8_t NOTIFY_REPORT_ID = 0x05;
inline constexpr std::uint8_t NOTIFY_SECOND_REPORT_ID = 0x09;
/// Report id, notification id and 14 data bytes.
inline constexpr std::size_t NOTIFY_REPORT_LEN = 16;

struct Notification {
    enum class Kind : std::uint8_t {
        Other,    ///< anything else, short or malformed reports among them: ignored
        Online,   ///< the mouse behind the receiver is on, awake or back in range
        Offline,  ///< it went off, to sleep or out of range
        Battery,  ///< `level`, 0 to 255
        Power,    ///< external power (cable or dock) connected or not: `powered`
    };
    Kind kind = Kind::Other;
    std::uint8_t level = 0;
    bool powered = false;

    friend bool operator==(const Notification&, const Notification&) = default;
};

/// What one input report, as read from the node (report id first), says. Over Bluetooth the
/// report id comes twice before the notification id; both layouts are taken.
Notification classify_notification(std::span<const std::uint8_t> report);

/// Whether a HID report descriptor declares the notification collection: a top-level
/// application collection of usage page Generic Desktop, usage 0, with an input report of
/// report id 0x05.
bool declares_notifications(std::span<const std::uint8_t> descriptor);

/// The node ("/dev/hidrawN") of the interface of `node`'s USB device whose report descriptor
/// declares the notification collection, found through sysfs (`sysfs` is its mount point);
/// nullopt when none does. `node` is "/dev/hidrawN" or "hidrawN".
std::optional<std::string> find_notification_node(std::string_view node,
                                                  std::string_view sysfs = "/sys");

/// How a blocking read of the notification node ended.
enum class ReadEnd : std::uint8_t {
    Report,       ///< a report was read
    Gone,         ///< the device went away (unplugged): the end of watching, not a failure
    Interrupted,  ///< a signal arrived
    Failed,       ///< any other failure, with its errno
};

/// How a read that failed with `error` ended, given whether the node still exists. A blocked
/// reader of an unplugged device gets EIO from hidraw, later calls ENODEV.
ReadEnd read_end(int error, bool node_exists);

/// The notification node opened for reading, closed when released.
class NotificationNode {
  public:
    /// Opens `path` read-only; the error is the errno.
    static Result<NotificationNode, int> open(const std::string& path);

    NotificationNode(NotificationNode&& other) noexcept;
    NotificationNode& operator=(NotificationNode&&) = delete;
    NotificationNode(const NotificationNode&) = delete;
    ~NotificationNode();

    const std::string& path() const { return path_; }

    struct Read {
        ReadEnd end;
        std::size_t length = 0;  ///< Report: the bytes read
        int error = 0;           ///< Failed: the errno
    };
    /// Blocks until one report arrives (no timeout: nothing runs while none comes).
    Read read(std::span<std::uint8_t> buffer) const;

  private:
    NotificationNode(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

    std::string path_;
    int fd_;
};

}  // namespace orlix::hid
