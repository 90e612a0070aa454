#pragma once
// Finding, opening and talking to mice through hidapi.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orlix/hid/catalogue.hpp"
#include "orlix/hid/error.hpp"
#include "orlix/hid/report.hpp"
#include "orlix/hid/result.hpp"

struct hid_device_;

namespace orlix::hid {

/// One HID interface as hidapi enumerated it.
struct HidRecord {
    std::string path;
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    std::int32_t interface_number = 0;
    std::optional<std::string> serial_number;  ///< absent when hidapi gave none or it was not text
};

/// Why hidapi could not be started; reported by the entry point, never classified.
struct InitFailure {
    std::string text;
};

/// hidapi, initialised once per run, with one snapshot of every HID interface.
class HidContext {
public:
    static Result<HidContext, InitFailure> create();
    /// A context over a given snapshot, for tests of the matching rules.
    static HidContext from_records(std::vector<HidRecord> records);

    HidContext(HidContext&& other) noexcept;
    HidContext& operator=(HidContext&&) = delete;
    HidContext(const HidContext&) = delete;
    ~HidContext();

    const std::vector<HidRecord>& records() const { return records_; }

private:
    HidContext(std::vector<HidRecord> records, bool owns_library)
        : records_(std::move(records)), owns_library_(owns_library) {}

    std::vector<HidRecord> records_;
    bool owns_library_;
};

/// How long opening a mouse waits for another process that is using it: long enough for the
/// slowest model's longest command (`info` on a 400 ms model takes about 3.3 s).
inline constexpr std::chrono::seconds LOCK_WAIT{5};

/// Takes an exclusive flock on `fd`, waiting up to LOCK_WAIT while another process holds one:
/// 0 once held, EWOULDBLOCK when the wait ran out, else the errno of the failure. `what` names
/// the locked file in the debug line that tells of the wait. Every lock that keeps orlix
/// processes off something shared waits this way.
int lock_waiting(int fd, std::string_view what);

/// One opened mouse, and the exclusive lock that keeps other orlix processes off it while the
/// handle lives. Closes its hidapi device, then drops the lock, when released, on every path.
class DeviceHandle {
public:
    /// `lock` is a descriptor of the node holding its lock, owned from now on; -1 for none.
    DeviceHandle(const DeviceSpec& spec, hid_device_* device, int lock)
        : spec_(&spec), device_(device), lock_(lock) {}
    DeviceHandle(DeviceHandle&& other) noexcept
        : spec_(other.spec_),
          device_(std::exchange(other.device_, nullptr)),
          lock_(std::exchange(other.lock_, -1)) {}
    DeviceHandle& operator=(DeviceHandle&&) = delete;
    DeviceHandle(const DeviceHandle&) = delete;
    ~DeviceHandle();

    const DeviceSpec& spec() const { return *spec_; }
    hid_device_* device() const { return device_; }
    /// How long `transact` waits between writing a request and reading its answer.
    std::chrono::microseconds response_delay() const { return spec_->response_delay; }

private:
    const DeviceSpec* spec_;
    hid_device_* device_;
    int lock_;
};

/// One supported interface found in the snapshot.
struct SupportedDevice {
    std::optional<std::string> serial_number;
    const DeviceSpec* spec;
    std::int32_t interface_number;
    std::string path;  ///< the hidraw node, e.g. /dev/hidraw0
};

struct VidPid {
    std::uint16_t vid;
    std::uint16_t pid;
    friend bool operator==(const VidPid&, const VidPid&) = default;
};

/// Opens the interface of the snapshot that belongs to this catalogued model and locks its node
/// (an exclusive flock on a descriptor of its own), waiting up to LOCK_WAIT while another
/// process holds it; then Busy.
Result<DeviceHandle> open_device(const HidContext& context, const DeviceSpec& spec);
/// Opens the first catalogued model (catalogue order) that is present and can be opened. A
/// busy mouse ends the search: the command is not turned on another one.
Result<DeviceHandle> open_first_supported(const HidContext& context);
/// With a target: the catalogued model with that pair; without: the first supported one.
Result<DeviceHandle> open_target(const HidContext& context, std::optional<VidPid> target);
/// Opens this supported interface of the snapshot by its path.
Result<DeviceHandle> open_supported(const SupportedDevice& device);
/// Every supported interface of the snapshot, in enumeration order. Opens nothing.
std::vector<SupportedDevice> list_supported(const HidContext& context);

/// One exchange: write the request, wait the model's answer time, read the answer, check it.
/// An answer not ready yet (status 0x00, or 0x01 to a read: a request whose command id has its
/// top bit set) or one to another request (its class, command id or sequence differ, or it
/// does not repeat the request's first `echoed` argument bytes) repeats the whole exchange
/// after a 10 ms rest, up to 5 exchanges; then CommandTimeout or ResponseMismatch. A write
/// answered 0x01 succeeds. Every other failure ends it at once: status 0x04 (a receiver whose
/// mouse is switched off, asleep or out of range) is Away, naming the model. Returns the answer.
Result<Report> transact(const DeviceHandle& handle, const Report& request);
/// One exchange per request, in order; the first failure ends it and the rest are not sent.
Status transact_each(const DeviceHandle& handle, std::span<const Report> requests);

}  // namespace orlix::hid
