// orlix-sim: runs a command against virtual Razer mice.
//
// umockdev fakes sysfs and /dev for every process that runs under its preload library; the
// hidraw nodes built here are answered from this process's GLib main loop, so hidapi inside
// the command talks to them exactly as to real hardware.

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <span>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <glib-unix.h>
#include <glib.h>
#include <umockdev.h>

#include "mouse.hpp"
#include "options.hpp"
#include "orlix/hid/catalogue.hpp"

namespace {

using orlix::sim::Config;
using orlix::sim::IoctlResult;
using orlix::sim::Mouse;

constexpr int EXIT_USAGE = 125;
constexpr int EXIT_CANNOT_EXECUTE = 126;
constexpr int EXIT_NOT_FOUND = 127;
constexpr const char* PRELOAD = "libumockdev-preload.so.0";
constexpr unsigned HIDRAW_MAJOR = 243;

// A vendor-defined collection with one 90-byte feature report, as a Razer control interface has.
constexpr std::uint8_t REPORT_DESCRIPTOR[] = {
    0x06, 0x00, 0xff,  // Usage Page (vendor 0xff00)
    0x09, 0x01,        // Usage (1)
    0xa1, 0x01,        // Collection (Application)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xff, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x5a,        //   Report Count (90)
    0x09, 0x02,        //   Usage (2)
    0xb1, 0x02,        //   Feature (Data, Variable, Absolute)
    0xc0,              // End Collection
};

// A notification collection as Razer receivers and wireless mice declare one: Generic Desktop,
// usage 0, one 16-byte input report (report id 0x05 and 15 data bytes).
constexpr std::uint8_t NOTIFY_DESCRIPTOR[] = {
    0x05, 0x01,        // Usage Page (Generic Desktop)
    0x09, 0x00,        // Usage (0)
    0xa1, 0x01,        // Collection (Application)
    0x85, 0x05,        //   Report ID (5)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xff, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x0f,        //   Report Count (15)
    0x09, 0x00,        //   Usage (0)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0xc0,              // End Collection
};

[[noreturn]] void die(int status, const std::string& message) {
    std::fprintf(stderr, "orlix-sim: %s\n", message.c_str());
    std::exit(status);
}

/// The ASan runtime refuses to start when the preload library is loaded before it.
void allow_preload_under_asan() {
    const char* old = std::getenv("ASAN_OPTIONS");
    std::string value = old ? old : "";
    if (value.find("verify_asan_link_order=") != std::string::npos) return;
    if (!value.empty()) value += ':';
    value += "verify_asan_link_order=0";
    setenv("ASAN_OPTIONS", value.c_str(), 1);
}

bool under_preload() {
    const char* p = std::getenv("LD_PRELOAD");
    return p && std::strstr(p, "libumockdev-preload.so");
}

/// umockdev can only build device trees from a process that runs under its preload.
[[noreturn]] void reexec_under_preload(char** argv) {
    const char* old = std::getenv("LD_PRELOAD");
    std::string value = PRELOAD;
    if (old && *old) value += std::string(":") + old;
    setenv("LD_PRELOAD", value.c_str(), 1);
    execv("/proc/self/exe", argv);
    die(EXIT_USAGE, fmt::format("cannot restart under {}: {}", PRELOAD, std::strerror(errno)));
}

struct MouseRun;

/// One hidraw node of the testbed.
struct Node {
    unsigned number;      ///< N of /dev/hidrawN
    Mouse* mouse;         ///< nullptr for a --hid record and a notification node
    MouseRun* run;        ///< the mouse's events; nullptr for a --hid record
    bool notify = false;  ///< the mouse's notification node
    std::string name;     ///< HID_NAME
    std::string phys;     ///< HID_PHYS
    std::string serial;   ///< HID_UNIQ
    std::uint16_t vid;
    std::uint16_t pid;
    FILE* report_log;
};

void log_report(FILE* log, const std::uint8_t* bytes, std::size_t len) {
    if (!log) return;
    std::string line;
    line.reserve(2 * len + 1);
    for (std::size_t i = 0; i < len; ++i) line += fmt::format("{:02x}", bytes[i]);
    line += '\n';
    std::fputs(line.c_str(), log);
    std::fflush(log);
}

/// A mouse's notifications and removal, as the run goes on.
struct MouseRun {
    Mouse* mouse = nullptr;
    std::vector<orlix::sim::MouseEvent> events;
    std::vector<bool> fired;
    std::vector<std::string> files;  ///< its nodes and sysfs entries, removed on unplug
    /// Reports sent and not read yet: an event's index and how many of it are left.
    std::deque<std::pair<std::size_t, unsigned>> queue;
    std::vector<UMockdevIoctlClient*> readers;  ///< reads waiting for a report
    unsigned answered = 0;  ///< exchanges answered so far
    bool gone = false;
};

bool gone(const Node& node) { return node.run && node.run->gone; }

/// Hands queued reports to waiting reads, one report per read as hidraw does.
void deliver(MouseRun& run) {
    while (!run.readers.empty() && !run.queue.empty()) {
        UMockdevIoctlClient* client = run.readers.front();
        run.readers.erase(run.readers.begin());
        auto& [index, left] = run.queue.front();
        const auto& bytes = run.events[index].bytes;
        UMockdevIoctlData* buffer = umockdev_ioctl_client_get_arg(client);
        const auto n = std::min(bytes.size(), static_cast<std::size_t>(std::max(buffer->data_len, 0)));
        std::memcpy(buffer->data, bytes.data(), n);
        umockdev_ioctl_client_complete(client, static_cast<long>(n), 0);
        g_object_unref(client);
        if (--left == 0) run.queue.pop_front();
    }
}

/// The device goes away as on an unplug: its sysfs entries and nodes vanish, then a read
/// waiting on it fails with EIO (what hidraw gives a blocked reader); reports sent before are
/// still read, and reads after them fail with ENODEV. The files are removed by hand: umockdev's own removal would also drop the
/// connections of the command's open descriptors, which a real unplug leaves open.
void unplug(MouseRun& run) {
    if (run.gone) return;
    run.gone = true;
    std::error_code ignored;
    for (const auto& path : run.files) std::filesystem::remove_all(path, ignored);
    for (UMockdevIoctlClient* client : run.readers) {
        umockdev_ioctl_client_complete(client, -1, EIO);
        g_object_unref(client);
    }
    run.readers.clear();
}

void fire(MouseRun& run, std::size_t index) {
    if (run.fired[index] || run.gone) return;  // an unplugged mouse sends nothing more
    run.fired[index] = true;
    const auto& event = run.events[index];
    if (event.kind == orlix::sim::MouseEvent::Kind::Unplug) {
        unplug(run);
        return;
    }
    run.queue.emplace_back(index, event.count);
    deliver(run);
}

/// Fires, in command-line order, the events due after the exchanges answered so far.
void exchanges_answered(MouseRun& run, unsigned answered) {
    if (answered <= run.answered) return;
    run.answered = answered;
    for (std::size_t i = 0; i < run.events.size(); ++i) {
        const auto& e = run.events[i];
        if (e.exchange != 0 && e.exchange <= answered) fire(run, i);
    }
}

struct TimedEvent {
    MouseRun* run;
    std::size_t index;
    guint source = 0;  ///< 0 once fired
};

gboolean fire_timed(gpointer user_data) {
    auto* timed = static_cast<TimedEvent*>(user_data);
    timed->source = 0;
    fire(*timed->run, timed->index);
    return G_SOURCE_REMOVE;
}

/// A read() on a notification node: one report when there is one, else it waits for the next.
gboolean on_read(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user_data) {
    auto& node = *static_cast<Node*>(user_data);
    MouseRun& run = *node.run;
    if (run.gone && run.queue.empty()) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    run.readers.push_back(static_cast<UMockdevIoctlClient*>(g_object_ref(client)));
    deliver(run);
    return TRUE;
}

/// A command that ends while its read waits (killed, say) takes the read with it.
void on_vanished(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user_data) {
    auto& node = *static_cast<Node*>(user_data);
    if (!node.run) return;
    auto& readers = node.run->readers;
    if (auto at = std::find(readers.begin(), readers.end(), client); at != readers.end()) {
        readers.erase(at);
        g_object_unref(client);
    }
}

/// Copies `text` into a kernel-style string answer of at most `size` bytes; returns the count.
long copy_string(std::uint8_t* out, std::size_t size, const std::string& text) {
    if (size == 0) return 0;
    std::size_t n = std::min(text.size() + 1, size);
    std::memcpy(out, text.c_str(), n);
    out[n - 1] = 0;
    return static_cast<long>(n);
}

std::span<const std::uint8_t> descriptor_of(bool notify) {
    if (notify) return NOTIFY_DESCRIPTOR;
    return REPORT_DESCRIPTOR;
}

bool gone(const Node& node);

IoctlResult handle(Node& node, unsigned long request, std::uint8_t* data, std::size_t size) {
    // The kernel answers every ioctl on the node of an unplugged device so.
    if (gone(node)) return {-1, ENODEV};
    const auto descriptor = descriptor_of(node.notify);
    switch (_IOC_NR(request)) {
        case _IOC_NR(HIDIOCGRDESCSIZE): {
            int n = static_cast<int>(descriptor.size());
            std::memcpy(data, &n, std::min(size, sizeof n));
            return {0};
        }
        case _IOC_NR(HIDIOCGRDESC): {
            hidraw_report_descriptor d{};
            std::memcpy(&d, data, std::min(size, sizeof d));
            if (d.size > HID_MAX_DESCRIPTOR_SIZE) return {-1, EINVAL};
            std::memcpy(d.value, descriptor.data(), std::min<std::size_t>(d.size, descriptor.size()));
            std::memcpy(data, &d, std::min(size, sizeof d));
            return {0};
        }
        case _IOC_NR(HIDIOCGRAWINFO): {
            hidraw_devinfo info{};
            info.bustype = 0x03;  // BUS_USB
            info.vendor = static_cast<__s16>(node.vid);
            info.product = static_cast<__s16>(node.pid);
            std::memcpy(data, &info, std::min(size, sizeof info));
            return {0};
        }
        case 0x04: return {copy_string(data, size, node.name)};    // HIDIOCGRAWNAME
        case 0x05: return {copy_string(data, size, node.phys)};    // HIDIOCGRAWPHYS
        case 0x08: return {copy_string(data, size, node.serial)};  // HIDIOCGRAWUNIQ
        case 0x06: {  // HIDIOCSFEATURE
            if (!node.mouse) return {-1, EIO};
            log_report(node.report_log, data, size);
            return node.mouse->write_feature(data, size);
        }
        case 0x07: {  // HIDIOCGFEATURE
            if (!node.mouse) return {-1, EIO};
            orlix::hid::WireBuffer answer;
            IoctlResult r = node.mouse->read_feature(answer);
            if (r.value > 0) {
                std::size_t n = std::min({size, answer.size(), static_cast<std::size_t>(r.value)});
                std::memcpy(data, answer.data(), n);
            }
            return r;
        }
        default: return {-1, ENOTTY};
    }
}

gboolean on_ioctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user_data) {
    auto& node = *static_cast<Node*>(user_data);
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    const std::size_t size = _IOC_SIZE(request);
    if (_IOC_TYPE(request) != 'H' || size == 0) {
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return TRUE;
    }
    GError* error = nullptr;
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(arg, 0, size, &error);
    if (!buffer) {
        g_error_free(error);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return TRUE;
    }
    IoctlResult r = handle(node, request, buffer->data, size);
    umockdev_ioctl_client_complete(client, r.value, r.error);
    g_object_unref(buffer);
    if (node.mouse && node.run) {
        // A read answers the exchange begun last; a write ends the one before.
        const unsigned begun = node.mouse->exchanges();
        if (_IOC_NR(request) == 0x07) exchanges_answered(*node.run, begun);
        if (_IOC_NR(request) == 0x06 && begun > 0) exchanges_answered(*node.run, begun - 1);
    }
    return TRUE;
}

/// A write() on a hidraw node sends an output report to the device: the log keeps it as it
/// keeps feature reports, so that a write no mouse expects shows there.
gboolean on_write(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer user_data) {
    auto& node = *static_cast<Node*>(user_data);
    // umockdev hands over the written bytes themselves.
    const UMockdevIoctlData* written = umockdev_ioctl_client_get_arg(client);
    const auto size = static_cast<std::size_t>(std::max(written->data_len, 0));
    if (node.mouse) log_report(node.report_log, written->data, size);
    umockdev_ioctl_client_complete(client, static_cast<long>(size), 0);
    return TRUE;
}

std::string usb_device_path(unsigned usb_index) {
    const unsigned bus = usb_index + 1;
    return fmt::format("/devices/pci0000:{0:02x}/0000:{0:02x}:14.0/usb{1}/{1}-1", usb_index, bus);
}

/// The sysfs path of a node's hid device.
std::string hid_path(unsigned index, unsigned usb_index, std::uint16_t vid, std::uint16_t pid,
                     int interface) {
    return fmt::format("{}/{}-1:1.{}/0003:{:04X}:{:04X}.{:04X}", usb_device_path(usb_index),
                       usb_index + 1, interface, vid, pid, index + 1);
}

/// The umockdev-record text of one device chain: hidraw node, hid device, USB interface, and
/// with `usb_device` the USB device. Every USB device gets its own PCI bus, numbered in hex
/// with a fixed width, so that udev's ordering by sysfs path is the order of the command line;
/// a notification node is another interface of its mouse's USB device (`usb_index`).
std::string device_record(unsigned index, unsigned usb_index, bool usb_device, std::uint16_t vid,
                          std::uint16_t pid, int interface, const std::string& name,
                          const std::string& serial, std::span<const std::uint8_t> descriptor) {
    const unsigned bus = usb_index + 1;
    const std::string usb_dev = usb_device_path(usb_index);
    const std::string usb_if = fmt::format("{}/{}-1:1.{}", usb_dev, bus, interface);
    const std::string hid = hid_path(index, usb_index, vid, pid, interface);
    const std::string hid_name = hid.substr(hid.rfind('/') + 1);
    std::string hex_product;
    for (unsigned char c : name + "\n") hex_product += fmt::format("{:02x}", c);
    std::string hex_descriptor;
    for (std::uint8_t b : descriptor) hex_descriptor += fmt::format("{:02x}", b);
    std::string record = fmt::format(
        "P: {hid}/hidraw/hidraw{n}\n"
        "N: hidraw{n}\n"
        "E: DEVNAME=/dev/hidraw{n}\n"
        "E: MAJOR={major}\n"
        "E: MINOR={n}\n"
        "E: SUBSYSTEM=hidraw\n"
        "A: dev={major}:{n}\\n\n"
        "L: device=../../../{hid_name}\n"
        "\n"
        "P: {hid}\n"
        "E: DRIVER=hid-generic\n"
        "E: HID_ID=0003:{vid:08X}:{pid:08X}\n"
        "E: HID_NAME={name}\n"
        "E: HID_PHYS=usb-0000:{usb_index:02x}:14.0-1/input{iface}\n"
        "E: HID_UNIQ={serial}\n"
        "E: MODALIAS=hid:b0003g0001v{vid:08X}p{pid:08X}\n"
        "E: SUBSYSTEM=hid\n"
        "H: report_descriptor={descriptor}\n"
        "\n"
        "P: {usb_if}\n"
        "E: DEVTYPE=usb_interface\n"
        "E: DRIVER=usbhid\n"
        "E: SUBSYSTEM=usb\n"
        "A: bInterfaceClass=03\\n\n"
        "A: bInterfaceNumber={iface:02x}\\n\n",
        fmt::arg("hid", hid), fmt::arg("n", index), fmt::arg("major", HIDRAW_MAJOR),
        fmt::arg("hid_name", hid_name), fmt::arg("vid", vid), fmt::arg("pid", pid),
        fmt::arg("name", name), fmt::arg("usb_index", usb_index), fmt::arg("iface", interface),
        fmt::arg("serial", serial), fmt::arg("usb_if", usb_if),
        fmt::arg("descriptor", hex_descriptor));
    if (!usb_device) return record;
    return record + fmt::format(
        "\n"
        "P: {usb_dev}\n"
        "E: DEVTYPE=usb_device\n"
        "E: DRIVER=usb\n"
        "E: SUBSYSTEM=usb\n"
        "A: bcdDevice=0200\\n\n"
        "A: idProduct={pid:04x}\\n\n"
        "A: idVendor={vid:04x}\\n\n"
        "A: manufacturer=Razer\\n\n"
        "H: product={product}\n",
        fmt::arg("usb_dev", usb_dev), fmt::arg("vid", vid), fmt::arg("pid", pid),
        fmt::arg("product", hex_product));
}

struct Child {
    GPid pid = 0;
    int status = 0;
    GMainLoop* loop = nullptr;
};

void on_child_exit(GPid pid, int status, gpointer user_data) {
    auto& child = *static_cast<Child*>(user_data);
    child.status = status;
    g_spawn_close_pid(pid);
    g_main_loop_quit(child.loop);
}

struct Forward {
    Child* child;
    int signal;
};

/// A wrapper passes termination requests on and keeps serving until the command is gone.
gboolean forward_signal(gpointer user_data) {
    auto* forward = static_cast<Forward*>(user_data);
    if (forward->child->pid > 0) kill(forward->child->pid, forward->signal);
    return G_SOURCE_CONTINUE;
}

int exit_status(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return EXIT_USAGE;
}

struct SetupError {
    std::string message;
};

/// The testbed and everything that serves it; umockdev removes its tree when released.
class Rig {
public:
    Rig(const Config& config, FILE* report_log) {
        testbed_ = umockdev_testbed_new();
        gchar* dir = umockdev_testbed_get_root_dir(testbed_);
        root_ = dir;
        g_free(dir);
        for (const auto& m : config.mice) {
            mice_.push_back(std::make_unique<Mouse>(m));
            auto run = std::make_unique<MouseRun>();
            run->mouse = mice_.back().get();
            run->events = m.events;
            run->fired.assign(m.events.size(), false);
            runs_.push_back(std::move(run));
        }
        for (std::size_t i = 0; i < config.records.size(); ++i) add(config, i, report_log);
    }

    ~Rig() {
        for (const auto& timed : timed_) {
            if (timed->source != 0) g_source_remove(timed->source);
        }
        for (auto& run : runs_) {
            // Reads left waiting by a command that has ended: answered, so that their
            // connections close in order.
            for (UMockdevIoctlClient* client : run->readers) {
                umockdev_ioctl_client_complete(client, -1, ENODEV);
                g_object_unref(client);
            }
        }
        for (UMockdevIoctlBase* h : handlers_) g_object_unref(h);
        g_object_unref(testbed_);
    }

    /// Starts the clock of the timed events and fires those due at once.
    void start() {
        for (auto& run : runs_) {
            for (std::size_t i = 0; i < run->events.size(); ++i) {
                const auto& e = run->events[i];
                if (e.exchange != 0) continue;
                if (e.ms == 0) {
                    fire(*run, i);
                    continue;
                }
                timed_.push_back(std::make_unique<TimedEvent>(TimedEvent{run.get(), i}));
                timed_.back()->source = g_timeout_add(e.ms, fire_timed, timed_.back().get());
            }
        }
    }

    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    bool denies_any() const { return denies_any_; }

    /// Logs what was written to a mouse's node past umockdev's hooks (the C library's own
    /// writes, stdio's among them, reach the node's terminal directly), as one line per node.
    void log_stray_writes() const {
        for (const auto& node : nodes_) {
            if (!node->mouse) continue;
            const std::string devnode = fmt::format("/dev/hidraw{}", node->number);
            const int fd = umockdev_testbed_get_dev_fd(testbed_, devnode.c_str());
            if (fd < 0) continue;
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            std::vector<std::uint8_t> bytes;
            std::uint8_t chunk[4096];
            for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
                bytes.insert(bytes.end(), chunk, chunk + n);
            if (!bytes.empty()) log_report(node->report_log, bytes.data(), bytes.size());
        }
    }

private:
    void add(const Config& config, std::size_t i, FILE* report_log) {
        const auto& ref = config.records[i];
        auto node = std::make_unique<Node>();
        node->number = static_cast<unsigned>(i);
        node->report_log = report_log;
        int interface = 0;
        bool deny = false;
        unsigned usb_index = node->number;
        if (ref.is_mouse) {
            const auto& m = config.mice[ref.index];
            const auto* spec = orlix::hid::find_spec(m.vid, m.pid);
            node->run = runs_[ref.index].get();
            node->notify = ref.notify;
            node->mouse = ref.notify ? nullptr : mice_[ref.index].get();
            node->vid = m.vid;
            node->pid = m.pid;
            node->name = spec ? std::string(spec->name)
                              : fmt::format("Razer Mouse {:04x}:{:04x}", m.vid, m.pid);
            node->serial = m.serial.value_or(orlix::sim::default_serial(m.pid, ref.position));
            interface = m.interface;
            deny = m.deny_open;
            if (ref.notify) {
                // The node right before is the mouse's own, on the same USB device.
                interface = *m.notify_interface;
                usb_index = node->number - 1;
            }
        } else {
            const auto& h = config.hids[ref.index];
            node->mouse = nullptr;
            node->run = nullptr;
            node->vid = h.vid;
            node->pid = h.pid;
            node->name = h.name.value_or(fmt::format("HID Device {:04x}:{:04x}", h.vid, h.pid));
            node->serial = h.serial.value_or(orlix::sim::default_serial(h.pid, ref.position));
            interface = h.interface;
        }
        node->phys = fmt::format("usb-0000:{:02x}:14.0-1/input{}", usb_index, interface);

        GError* error = nullptr;
        const std::string record =
            device_record(node->number, usb_index, !ref.notify, node->vid, node->pid, interface,
                          node->name, node->serial, descriptor_of(ref.notify));
        if (!umockdev_testbed_add_from_string(testbed_, record.c_str(), &error)) {
            SetupError e{fmt::format("cannot build the device tree: {}", error->message)};
            g_error_free(error);
            throw e;
        }
        const std::string devnode = fmt::format("/dev/hidraw{}", node->number);
        UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
        handlers_.push_back(handler);
        g_signal_connect(handler, "handle-ioctl", G_CALLBACK(on_ioctl), node.get());
        g_signal_connect(handler, "handle-write", G_CALLBACK(on_write), node.get());
        if (ref.notify) {
            g_signal_connect(handler, "handle-read", G_CALLBACK(on_read), node.get());
            g_signal_connect(handler, "client-vanished", G_CALLBACK(on_vanished), node.get());
        }
        if (node->run) {
            auto& files = node->run->files;
            files.push_back(fmt::format("{}/dev/hidraw{}", root_, node->number));
            files.push_back(fmt::format("{}/sys/class/hidraw/hidraw{}", root_, node->number));
            files.push_back(fmt::format("{}/sys/dev/char/{}:{}", root_, HIDRAW_MAJOR, node->number));
            if (!ref.notify) files.push_back(root_ + "/sys" + usb_device_path(usb_index));
        }
        if (!umockdev_testbed_attach_ioctl(testbed_, devnode.c_str(), handler, &error)) {
            SetupError e{fmt::format("cannot serve {}: {}", devnode, error->message)};
            g_error_free(error);
            throw e;
        }
        if (deny) {
            // The node is umockdev's link to a terminal it owns; its mode bits decide opens.
            const std::string file = root_ + devnode;
            if (chmod(file.c_str(), 0) != 0) {
                throw SetupError{fmt::format("cannot deny access to {}: {}", devnode, std::strerror(errno))};
            }
            denies_any_ = true;
        }
        nodes_.push_back(std::move(node));
    }

    UMockdevTestbed* testbed_ = nullptr;
    std::string root_;
    std::vector<std::unique_ptr<Mouse>> mice_;
    std::vector<std::unique_ptr<MouseRun>> runs_;
    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<UMockdevIoctlBase*> handlers_;
    std::vector<std::unique_ptr<TimedEvent>> timed_;
    bool denies_any_ = false;
};

/// umockdev complains when a connection ends with a request unanswered: a command killed while
/// its read of a notification node waits, which is what a real device sees all the time.
void quiet_about_ended_reads() {
    g_log_set_handler(
        nullptr, G_LOG_LEVEL_CRITICAL,
        [](const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
            if (message != nullptr && std::strstr(message, "Destroying IoctlClient with open stream")) {
                return;
            }
            g_log_default_handler(domain, level, message, nullptr);
        },
        nullptr);
}

/// Runs the command to its end while the rig answers its ioctls; returns its exit status.
int run_command(const Config& config, Rig& rig, bool drop_dac_override) {
    std::vector<std::string> command;
    if (drop_dac_override) {
        // root opens any node; without DAC override it obeys the node's mode bits like a user
        gchar* setpriv = g_find_program_in_path("setpriv");
        if (!setpriv) throw SetupError{"deny-open as root needs setpriv, which is not on PATH"};
        command = {setpriv, "--inh-caps=-dac_override,-dac_read_search",
                   "--bounding-set=-dac_override,-dac_read_search", "--"};
        g_free(setpriv);
    }
    command.insert(command.end(), config.command.begin(), config.command.end());
    std::vector<gchar*> argv;
    for (auto& s : command) argv.push_back(s.data());
    argv.push_back(nullptr);

    Child child;
    GError* error = nullptr;
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                                G_SPAWN_CHILD_INHERITS_STDIN);
    if (!g_spawn_async(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, &child.pid, &error)) {
        const bool missing = g_error_matches(error, G_SPAWN_ERROR, G_SPAWN_ERROR_NOENT);
        std::fprintf(stderr, "orlix-sim: cannot run '%s': %s\n", config.command[0].c_str(),
                     error->message);
        g_error_free(error);
        return missing ? EXIT_NOT_FOUND : EXIT_CANNOT_EXECUTE;
    }
    child.loop = g_main_loop_new(nullptr, FALSE);
    quiet_about_ended_reads();
    rig.start();
    g_child_watch_add(child.pid, on_child_exit, &child);
    Forward forwards[] = {{&child, SIGINT}, {&child, SIGTERM}, {&child, SIGHUP}};
    std::vector<guint> sources;
    for (auto& f : forwards) sources.push_back(g_unix_signal_add(f.signal, forward_signal, &f));
    g_main_loop_run(child.loop);
    for (guint id : sources) g_source_remove(id);
    g_main_loop_unref(child.loop);
    return exit_status(child.status);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    orlix::sim::UsageError usage;
    const std::optional<Config> config = orlix::sim::parse_command_line(args, usage);
    if (!config) die(EXIT_USAGE, usage.message);
    if (config->help) {
        std::fputs(orlix::sim::USAGE, stdout);
        return 0;
    }

    allow_preload_under_asan();
    if (!under_preload()) reexec_under_preload(argv);

    FILE* report_log = nullptr;
    if (config->report_log) {
        report_log = std::fopen(config->report_log->c_str(), "w");
        if (!report_log) {
            die(EXIT_USAGE, fmt::format("cannot create report log '{}': {}", *config->report_log,
                                        std::strerror(errno)));
        }
    }
    int status = EXIT_USAGE;
    try {
        Rig rig(*config, report_log);
        status = run_command(*config, rig, rig.denies_any() && geteuid() == 0);
        rig.log_stray_writes();
    } catch (const SetupError& e) {
        std::fprintf(stderr, "orlix-sim: %s\n", e.message.c_str());
    }
    if (report_log) std::fclose(report_log);
    return status;
}
