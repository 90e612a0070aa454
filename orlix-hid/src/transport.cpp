#include "orlix/hid/transport.hpp"

#include <hidapi/hidapi.h>
#include <fmt/format.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string_view>

#include "orlix/hid/log.hpp"
#include "orlix/hid/protocol.hpp"

namespace orlix::hid {

namespace {

/// hidapi's wide text (UTF-32 on Linux) as UTF-8; nothing when a code point is not valid.
std::optional<std::string> narrow(const wchar_t* wide) {
    if (wide == nullptr) return std::nullopt;
    std::string out;
    for (; *wide != L'\0'; ++wide) {
        auto c = static_cast<std::uint32_t>(*wide);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

/// The serial of a hidraw node as the kernel gives it: the HID_UNIQ line of its HID device,
/// decoded as UTF-8 by our own decoder. hidapi converts that text with mbstowcs, which follows
/// the character locale: in the "C" locale every non-ASCII serial comes back empty, and a UTF-8
/// locale needs locale files that a minimal system may not have (and costs start-up time).
/// Nothing when the node has no such file or line.
std::optional<std::string> kernel_serial(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view node = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (node.empty()) return std::nullopt;
    const std::string uevent = fmt::format("/sys/class/hidraw/{}/device/uevent", node);
    const int fd = ::open(uevent.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // sysfs gives an attribute in one read of at most a page.
    std::array<char, 4096> buf;
    ssize_t n;
    do {
        n = ::read(fd, buf.data(), buf.size());
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0) return std::nullopt;

    constexpr std::string_view KEY = "HID_UNIQ=";
    std::string_view text(buf.data(), static_cast<std::size_t>(n));
    while (!text.empty()) {
        const std::size_t eol = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, eol);
        if (line.starts_with(KEY)) {
            const std::string_view value = line.substr(KEY.size());
            return decode_utf8({reinterpret_cast<const std::uint8_t*>(value.data()), value.size()});
        }
        text.remove_prefix(std::min(eol + 1, text.size()));
    }
    return std::nullopt;
}

HidFailure failure_of(hid_device* device) {
    auto text = narrow(hid_error(device));
    return text ? HidFailure::message(std::move(*text)) : HidFailure::no_message();
}

/// Appends "[aa, bb, ...]" for the first `count` bytes.
void append_bytes(fmt::memory_buffer& out, const std::uint8_t* bytes, std::size_t count) {
    out.push_back('[');
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) fmt::format_to(std::back_inserter(out), ", ");
        fmt::format_to(std::back_inserter(out), "{:02x}", bytes[i]);
    }
    out.push_back(']');
}

void trace_tx(const Report& r) {
    fmt::memory_buffer out;
    fmt::format_to(std::back_inserter(out), "TX class={:02x} cmd={:02x} txn={:02x} size={} args=",
                   r.command_class, r.command_id, r.transaction_id, r.data_size);
    append_bytes(out, r.arguments.data(), std::min<std::size_t>(r.data_size, ARGS_LEN));
    log::write(log::Level::Trace, log::TRANSPORT, {out.data(), out.size()});
}

void trace_rx(const Report& r) {
    fmt::memory_buffer out;
    fmt::format_to(std::back_inserter(out), "RX status={:02x} args=", r.status);
    // An answer may claim more than the 80 argument bytes it has; show what is there.
    append_bytes(out, r.arguments.data(), std::min<std::size_t>(r.data_size, ARGS_LEN));
    log::write(log::Level::Trace, log::TRANSPORT, {out.data(), out.size()});
}

void pause_for(std::chrono::microseconds delay) {
    timespec left{static_cast<time_t>(delay.count() / 1000000),
                  static_cast<long>((delay.count() % 1000000) * 1000)};
    // A signal may cut the sleep short; sleep on for what remains.
    while (nanosleep(&left, &left) == -1 && errno == EINTR) {
    }
}

// While another process holds the lock, try again after a rest that grows to this much: short
// enough that a waiting command starts soon after the other one ends.
constexpr std::chrono::milliseconds LOCK_RETRY_MAX{10};

DeviceError lock_failure(const std::string& path, int error) {
    if (error == ENOENT || error == ENODEV || error == ENXIO) return DeviceError::disconnected();
    return DeviceError::hid(HidFailure::message(
        fmt::format("Failed to lock the device with path '{}': {}", path, std::strerror(error))));
}

/// A descriptor of the node at `path` holding an exclusive flock, once no other process holds
/// one, waiting at most LOCK_WAIT. hidapi keeps its own descriptor to itself, so the lock
/// lives on a second one: flock locks belong to the open file description, and every opener
/// of the node sees the same lock, also under umockdev's emulated nodes.
Result<int> lock_node(const std::string& path) {
    // No controlling terminal: an emulated node is a terminal; not inherited by children.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return lock_failure(path, errno);
    const int error = lock_waiting(fd, path);
    if (error == 0) return fd;
    close(fd);
    if (error == EWOULDBLOCK) return DeviceError::busy();
    return lock_failure(path, error);
}

}  // namespace

int lock_waiting(int fd, std::string_view what) {
    const auto deadline = std::chrono::steady_clock::now() + LOCK_WAIT;
    std::chrono::microseconds rest{500};
    for (bool told = false;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK) return error;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return EWOULDBLOCK;
        if (!told && log::enabled(log::Level::Debug, log::TRANSPORT)) {
            log::write(
                log::Level::Debug, log::TRANSPORT,
                fmt::format("waiting for another process to release {}", debug_quoted(what)));
        }
        told = true;
        using std::chrono::microseconds;
        pause_for(std::min(rest, std::chrono::duration_cast<microseconds>(deadline - now)));
        rest = std::min<std::chrono::microseconds>(rest * 2, LOCK_RETRY_MAX);
    }
}

Result<HidContext, InitFailure> HidContext::create() {
    if (hid_init() != 0) {
        auto text = narrow(hid_error(nullptr));
        return InitFailure{text && !text->empty() ? *text : "Failed to initialize hidapi"};
    }
    std::vector<HidRecord> records;
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* d = list; d != nullptr; d = d->next) {
        HidRecord record{d->path ? d->path : "", d->vendor_id, d->product_id, d->interface_number,
                         std::nullopt};
        // Only the mice's serials are ever shown; other devices keep what hidapi gave.
        if (d->vendor_id == RAZER_VID) record.serial_number = kernel_serial(record.path);
        if (!record.serial_number) record.serial_number = narrow(d->serial_number);
        records.push_back(std::move(record));
    }
    hid_free_enumeration(list);
    return HidContext(std::move(records), true);
}

HidContext HidContext::from_records(std::vector<HidRecord> records) {
    return HidContext(std::move(records), false);
}

HidContext::HidContext(HidContext&& other) noexcept
    : records_(std::move(other.records_)), owns_library_(std::exchange(other.owns_library_, false)) {}

HidContext::~HidContext() {
    if (owns_library_) hid_exit();
}

DeviceHandle::~DeviceHandle() {
    if (device_ != nullptr) hid_close(device_);
    if (lock_ >= 0) close(lock_);  // drops the lock
}

namespace {

Result<DeviceHandle> open_path(const DeviceSpec& spec, std::int32_t interface_number,
                               const std::string& path) {
    if (log::enabled(log::Level::Debug, log::TRANSPORT)) {
        log::write(log::Level::Debug, log::TRANSPORT,
                   fmt::format("opening Razer device {:04x}:{:04x} interface {} path {}", spec.vid,
                               spec.pid, interface_number, debug_quoted(path)));
    }
    hid_device* device = hid_open_path(path.c_str());
    if (device == nullptr) return classify_hid_failure(failure_of(nullptr), HidCall::Open);
    auto lock = lock_node(path);
    if (!lock) {
        hid_close(device);
        return std::move(lock).error();
    }
    return DeviceHandle(spec, device, *lock);
}

}  // namespace

Result<DeviceHandle> open_device(const HidContext& context, const DeviceSpec& spec) {
    const HidRecord* found = nullptr;
    for (const HidRecord& r : context.records()) {
        if (r.vendor_id == spec.vid && r.product_id == spec.pid &&
            (spec.interface < 0 || r.interface_number == spec.interface)) {
            found = &r;
            break;
        }
    }
    if (found == nullptr) return DeviceError::device_not_found(spec.vid, spec.pid);
    return open_path(spec, found->interface_number, found->path);
}

Result<DeviceHandle> open_supported(const SupportedDevice& device) {
    return open_path(*device.spec, device.interface_number, device.path);
}

Result<DeviceHandle> open_first_supported(const HidContext& context) {
    std::optional<DeviceError> remembered;
    for (const DeviceSpec& spec : catalogue()) {
        bool present = false;
        for (const HidRecord& r : context.records()) {
            if (r.vendor_id == spec.vid && r.product_id == spec.pid) {
                present = true;
                break;
            }
        }
        if (!present) continue;
        auto opened = open_device(context, spec);
        if (opened || opened.error().kind() == DeviceError::Kind::Busy) return opened;
        remembered = std::move(opened).error();
    }
    if (remembered) return std::move(*remembered);
    return DeviceError::device_not_found(RAZER_VID, 0x0000);
}

Result<DeviceHandle> open_target(const HidContext& context, std::optional<VidPid> target) {
    if (!target) return open_first_supported(context);
    const DeviceSpec* spec = find_spec(target->vid, target->pid);
    if (spec == nullptr) return DeviceError::unsupported_device(target->vid, target->pid);
    return open_device(context, *spec);
}

std::vector<SupportedDevice> list_supported(const HidContext& context) {
    std::vector<SupportedDevice> out;
    for (const HidRecord& r : context.records()) {
        const DeviceSpec* spec = find_spec(r.vendor_id, r.product_id);
        if (spec == nullptr) continue;
        if (spec->interface >= 0 && spec->interface != r.interface_number) continue;
        out.push_back(SupportedDevice{r.serial_number, spec, r.interface_number, r.path});
    }
    return out;
}

namespace {

// A mouse that has not processed the request yet, or that still holds the answer to an earlier
// one, gets the whole exchange again after this rest, up to MAX_ATTEMPTS exchanges in all.
constexpr int MAX_ATTEMPTS = 5;
constexpr std::chrono::milliseconds RETRY_REST{10};

/// An answer is a result, or not yet one: the request unprocessed (status 0x00), a read told to
/// ask again (status 0x01), or an answer to another request (its class, command id or sequence
/// differ, or the target it echoes). The match decides first.
enum class Verdict { Result, Unready, Stale };

/// A request whose answer carries a value: the top bit of its command id marks it.
bool is_read(const Report& request) {
    return (request.command_id & 0x80) != 0;
}

/// Status 0x01 ("retry again") to a read: the mouse has no value for it yet and may only echo
/// the request, so its arguments, the echoed target among them, mean nothing. A write answered
/// so was processed, and that answer is its result.
bool asks_again(const Report& request, const Report& answer) {
    return answer.status == 0x01 && is_read(request);
}

Verdict judge(const Report& request, const Report& answer) {
    if (answer.command_class != request.command_class || answer.command_id != request.command_id ||
        answer.sequence != request.sequence) {
        return Verdict::Stale;
    }
    if (asks_again(request, answer)) return Verdict::Unready;
    const auto echoed = request.arguments.begin() + std::min<std::size_t>(request.echoed, ARGS_LEN);
    if (!std::equal(request.arguments.begin(), echoed, answer.arguments.begin())) {
        return Verdict::Stale;
    }
    return answer.status == 0x00 ? Verdict::Unready : Verdict::Result;
}

Result<Report> status_outcome(const DeviceSpec& spec, const Report& answer) {
    switch (answer.status) {
        case 0x01:  // to a write: busy, yet processed (a read's is never a result)
        case 0x02:
            return answer;
        case 0x03:
            return DeviceError::command_failed();
        case 0x04:
            // The receiver answers for a mouse that is switched off, asleep or out of range.
            return DeviceError::away(spec.name);
        case 0x05:
            return DeviceError::command_not_supported();
        default:
            return DeviceError::unknown_status(answer.status);
    }
}

}  // namespace

Result<Report> transact(const DeviceHandle& handle, const Report& request) {
    const WireBuffer out = encode(request);
    const bool trace = log::enabled(log::Level::Trace, log::TRANSPORT);

    for (int attempt = 1;; ++attempt) {
        if (trace) trace_tx(request);

        const int sent = hid_send_feature_report(handle.device(), out.data(), out.size());
        if (sent < 0) return classify_hid_failure(failure_of(handle.device()), HidCall::Exchange);
        if (static_cast<std::size_t>(sent) < out.size()) {
            return classify_hid_failure(
                HidFailure::partial_write(static_cast<std::size_t>(sent), out.size()),
                HidCall::Exchange);
        }

        pause_for(handle.response_delay());

        WireBuffer in{};
        const int got = hid_get_feature_report(handle.device(), in.data(), in.size());
        if (got < 0) return classify_hid_failure(failure_of(handle.device()), HidCall::Exchange);
        const auto n = static_cast<std::size_t>(got);
        if (n != REPORT_LEN && n != WIRE_LEN) return DeviceError::short_read(n, REPORT_LEN);

        const Report answer = decode(in.data(), n);
        if (trace) trace_rx(answer);

        const Verdict verdict = judge(request, answer);
        if (verdict == Verdict::Result) return status_outcome(handle.spec(), answer);
        const bool stale = verdict == Verdict::Stale;
        if (attempt == MAX_ATTEMPTS) {
            return stale ? DeviceError::response_mismatch() : DeviceError::command_timeout();
        }
        if (log::enabled(log::Level::Debug, log::TRANSPORT)) {
            const std::string reason =
                stale ? "stale answer (another request's class, command, sequence or target)"
                      : fmt::format("answer not ready (status {:02x})", answer.status);
            log::write(
                log::Level::Debug, log::TRANSPORT,
                fmt::format("attempt {} of {}: {}; trying again", attempt, MAX_ATTEMPTS, reason));
        }
        pause_for(RETRY_REST);
    }
}

Status transact_each(const DeviceHandle& handle, std::span<const Report> requests) {
    for (const Report& request : requests) {
        auto answer = transact(handle, request);
        if (!answer) return std::move(answer).error();
    }
    return {};
}

}  // namespace orlix::hid
