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

/// One hidraw node of the testbed.
struct Node {
    unsigned number;      ///< N of /dev/hidrawN
    Mouse* mouse;         ///< nullptr for a --hid record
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

/// Copies `text` into a kernel-style string answer of at most `size` bytes; returns the count.
long copy_string(std::uint8_t* out, std::size_t size, const std::string& text) {
    if (size == 0) return 0;
    std::size_t n = std::min(text.size() + 1, size);
    std::memcpy(out, text.c_str(), n);
    out[n - 1] = 0;
    return static_cast<long>(n);
}

IoctlResult handle(Node& node, unsigned long request, std::uint8_t* data, std::size_t size) {
    switch (_IOC_NR(request)) {
        case _IOC_NR(HIDIOCGRDESCSIZE): {
            int n = sizeof REPORT_DESCRIPTOR;
            std::memcpy(data, &n, std::min(size, sizeof n));
            return {0};
        }
        case _IOC_NR(HIDIOCGRDESC): {
            hidraw_report_descriptor d{};
            std::memcpy(&d, data, std::min(size, sizeof d));
            if (d.size > HID_MAX_DESCRIPTOR_SIZE) return {-1, EINVAL};
            std::memcpy(d.value, REPORT_DESCRIPTOR, std::min<std::size_t>(d.size, sizeof REPORT_DESCRIPTOR));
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
    return TRUE;
}

/// The umockdev-record text of one device chain: hidraw node, hid device, USB interface,
/// USB device. Every record gets its own PCI bus, numbered in hex with a fixed width, so that
/// udev's ordering by sysfs path is the order of the command line.
std::string device_record(unsigned index, std::uint16_t vid, std::uint16_t pid, int interface,
                          const std::string& name, const std::string& serial) {
    const unsigned bus = index + 1;
    const std::string usb_dev = fmt::format("/devices/pci0000:{0:02x}/0000:{0:02x}:14.0/usb{1}/{1}-1", index, bus);
    const std::string usb_if = fmt::format("{}/{}-1:1.{}", usb_dev, bus, interface);
    const std::string hid_name = fmt::format("0003:{:04X}:{:04X}.{:04X}", vid, pid, index + 1);
    const std::string hid = fmt::format("{}/{}", usb_if, hid_name);
    std::string hex_product;
    for (unsigned char c : name + "\n") hex_product += fmt::format("{:02x}", c);
    return fmt::format(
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
        "E: HID_PHYS=usb-0000:{index:02x}:14.0-1/input{iface}\n"
        "E: HID_UNIQ={serial}\n"
        "E: MODALIAS=hid:b0003g0001v{vid:08X}p{pid:08X}\n"
        "E: SUBSYSTEM=hid\n"
        "\n"
        "P: {usb_if}\n"
        "E: DEVTYPE=usb_interface\n"
        "E: DRIVER=usbhid\n"
        "E: SUBSYSTEM=usb\n"
        "A: bInterfaceClass=03\\n\n"
        "A: bInterfaceNumber={iface:02x}\\n\n"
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
        fmt::arg("hid", hid), fmt::arg("n", index), fmt::arg("major", HIDRAW_MAJOR),
        fmt::arg("hid_name", hid_name), fmt::arg("vid", vid), fmt::arg("pid", pid),
        fmt::arg("name", name), fmt::arg("index", index), fmt::arg("iface", interface),
        fmt::arg("serial", serial), fmt::arg("usb_if", usb_if), fmt::arg("usb_dev", usb_dev),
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

/// A wrapper passes termination requests on and keeps serving until the command is gone.
gboolean forward_signal(gpointer user_data) {
    auto* forward = static_cast<std::pair<Child*, int>*>(user_data);
    kill(forward->first->pid, forward->second);
    return G_SOURCE_CONTINUE;
}

int exit_status(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return EXIT_USAGE;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    orlix::sim::UsageError usage;
    std::optional<Config> parsed = orlix::sim::parse_command_line(args, usage);
    if (!parsed) die(EXIT_USAGE, usage.message);
    Config& config = *parsed;
    if (config.help) {
        std::fputs(orlix::sim::USAGE, stdout);
        return 0;
    }

    allow_preload_under_asan();
    if (!under_preload()) reexec_under_preload(argv);

    FILE* report_log = nullptr;
    if (config.report_log) {
        report_log = std::fopen(config.report_log->c_str(), "w");
        if (!report_log) {
            die(EXIT_USAGE, fmt::format("cannot create report log '{}': {}", *config.report_log,
                                        std::strerror(errno)));
        }
    }

    std::vector<std::unique_ptr<Mouse>> mice;
    for (const auto& m : config.mice) mice.push_back(std::make_unique<Mouse>(m));

    UMockdevTestbed* testbed = umockdev_testbed_new();
    const std::string root = [&] {
        gchar* dir = umockdev_testbed_get_root_dir(testbed);
        std::string s = dir;
        g_free(dir);
        return s;
    }();

    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<UMockdevIoctlBase*> handlers;
    bool deny_any = false;
    for (std::size_t i = 0; i < config.records.size(); ++i) {
        const auto& ref = config.records[i];
        auto node = std::make_unique<Node>();
        node->number = static_cast<unsigned>(i);
        node->report_log = report_log;
        const std::size_t position = [&] {
            // 1-based position of the record's option among all --mouse and --hid options
            std::size_t pos = 0;
            for (std::size_t j = 0; j <= i; ++j) {
                if (j == 0 || config.records[j].is_mouse != config.records[j - 1].is_mouse ||
                    config.records[j].index != config.records[j - 1].index) {
                    ++pos;
                }
            }
            return pos;
        }();
        int interface = 0;
        bool deny = false;
        if (ref.is_mouse) {
            const auto& m = config.mice[ref.index];
            node->mouse = mice[ref.index].get();
            node->vid = m.vid;
            node->pid = m.pid;
            interface = m.interface;
            const auto* spec = orlix::hid::find_spec(m.vid, m.pid);
            node->name = spec ? std::string(spec->name) : fmt::format("Razer Mouse {:04x}:{:04x}", m.vid, m.pid);
            node->serial = m.serial.value_or(orlix::sim::default_serial(m.pid, position));
            deny = m.deny_open;
        } else {
            const auto& h = config.hids[ref.index];
            node->mouse = nullptr;
            node->vid = h.vid;
            node->pid = h.pid;
            interface = h.interface;
            node->name = h.name.value_or(fmt::format("HID Device {:04x}:{:04x}", h.vid, h.pid));
            node->serial = h.serial.value_or(orlix::sim::default_serial(h.pid, position));
        }
        node->phys = fmt::format("usb-0000:{:02x}:14.0-1/input{}", i, interface);

        GError* error = nullptr;
        std::string record = device_record(node->number, node->vid, node->pid, interface, node->name, node->serial);
        if (!umockdev_testbed_add_from_string(testbed, record.c_str(), &error)) {
            die(EXIT_USAGE, fmt::format("cannot build the device tree: {}", error->message));
        }
        const std::string devnode = fmt::format("/dev/hidraw{}", node->number);
        UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
        g_signal_connect(handler, "handle-ioctl", G_CALLBACK(on_ioctl), node.get());
        if (!umockdev_testbed_attach_ioctl(testbed, devnode.c_str(), handler, &error)) {
            die(EXIT_USAGE, fmt::format("cannot serve {}: {}", devnode, error->message));
        }
        handlers.push_back(handler);
        if (deny) {
            const std::string file = root + devnode;
            if (chmod(file.c_str(), 0) != 0) {
                die(EXIT_USAGE, fmt::format("cannot deny access to {}: {}", devnode, std::strerror(errno)));
            }
            deny_any = true;
        }
        nodes.push_back(std::move(node));
    }

    std::vector<std::string> command;
    if (deny_any && geteuid() == 0) {
        // root opens everything; without DAC override it obeys the node's mode bits
        gchar* setpriv = g_find_program_in_path("setpriv");
        if (!setpriv) die(EXIT_USAGE, "deny-open as root needs setpriv, which is not on PATH");
        command = {setpriv, "--inh-caps=-dac_override,-dac_read_search",
                   "--bounding-set=-dac_override,-dac_read_search", "--"};
        g_free(setpriv);
    }
    command.insert(command.end(), config.command.begin(), config.command.end());
    std::vector<gchar*> child_argv;
    for (auto& s : command) child_argv.push_back(s.data());
    child_argv.push_back(nullptr);

    Child child;
    child.loop = g_main_loop_new(nullptr, FALSE);
    GError* error = nullptr;
    auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                          G_SPAWN_CHILD_INHERITS_STDIN);
    int status = 0;
    if (!g_spawn_async(nullptr, child_argv.data(), nullptr, flags, nullptr, nullptr, &child.pid, &error)) {
        const bool missing = g_error_matches(error, G_SPAWN_ERROR, G_SPAWN_ERROR_NOENT);
        std::fprintf(stderr, "orlix-sim: cannot run '%s': %s\n", config.command[0].c_str(), error->message);
        g_error_free(error);
        status = missing ? EXIT_NOT_FOUND : EXIT_CANNOT_EXECUTE;
    } else {
        g_child_watch_add(child.pid, on_child_exit, &child);
        std::pair<Child*, int> forwards[] = {{&child, SIGINT}, {&child, SIGTERM}, {&child, SIGHUP}};
        std::vector<guint> signal_sources;
        for (auto& f : forwards) signal_sources.push_back(g_unix_signal_add(f.second, forward_signal, &f));
        g_main_loop_run(child.loop);
        for (guint id : signal_sources) g_source_remove(id);
        status = exit_status(child.status);
    }

    g_main_loop_unref(child.loop);
    for (UMockdevIoctlBase* h : handlers) g_object_unref(h);
    g_object_unref(testbed);
    if (report_log) std::fclose(report_log);
    return status;
}
