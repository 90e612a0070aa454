// hid_probe: talks to HID devices through hidapi exactly as orlix does, and prints what it
// sees, so that orlix-sim can be tested without orlix.
//
//   hid_probe list                 one line per enumerated record, in enumeration order
//   hid_probe xfer PATH [REQ|get]...
//       opens PATH; for each REQ sends a feature report and, if that worked, reads the answer;
//       "get" reads without sending. REQ is a whole frame of 182 hex digits, or CC:II:SS[:ARGS]
//       (class, command, data size, argument bytes in hex) for a request with transaction id ff.
//   hid_probe read PATH N          opens PATH and reads N input reports (blocking), one line each

#include <hidapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "orlix/hid/report.hpp"

namespace {

using orlix::hid::Report;
using orlix::hid::WireBuffer;

std::string narrow(const wchar_t* w) {
    if (!w) return "(none)";
    std::string s;
    for (; *w; ++w) s += *w < 0x80 ? static_cast<char>(*w) : '?';
    return s;
}

std::string error_text(hid_device* dev) { return narrow(hid_error(dev)); }

std::string hex(const std::uint8_t* bytes, std::size_t len) {
    std::string s;
    for (std::size_t i = 0; i < len; ++i) s += fmt::format("{:02x}", bytes[i]);
    return s;
}

bool parse_hex(std::string_view text, std::uint8_t* out, std::size_t max) {
    if (text.size() % 2 || text.size() / 2 > max) return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned v = 0;
        if (std::sscanf(std::string(text.substr(i, 2)).c_str(), "%2x", &v) != 1) return false;
        out[i / 2] = static_cast<std::uint8_t>(v);
    }
    return true;
}

bool build_request(std::string_view text, WireBuffer& wire) {
    if (text.size() == 2 * wire.size()) return parse_hex(text, wire.data(), wire.size());
    unsigned cls = 0, cmd = 0, size = 0;
    char args[200] = {};
    int n = std::sscanf(std::string(text).c_str(), "%2x:%2x:%2x:%199s", &cls, &cmd, &size, args);
    if (n < 3) return false;
    Report r = Report::request(0xff, static_cast<std::uint8_t>(cls), static_cast<std::uint8_t>(cmd),
                               static_cast<std::uint8_t>(size));
    if (!parse_hex(args, r.arguments.data(), r.arguments.size())) return false;
    wire = orlix::hid::encode(r);
    return true;
}

std::size_t without_trailing_zeros(const std::uint8_t* bytes, std::size_t len) {
    while (len > 0 && bytes[len - 1] == 0) --len;
    return len;
}

/// A 90- or 91-byte answer as its fields, arguments up to the last non-zero byte; any other
/// length as the bytes read, up to the last non-zero one.
std::string describe(const std::uint8_t* bytes, int len) {
    if (len != 90 && len != 91) {
        std::size_t n = len > 91 ? 91 : static_cast<std::size_t>(len);
        return fmt::format("raw={}", hex(bytes, without_trailing_zeros(bytes, n)));
    }
    Report r = orlix::hid::decode(bytes, static_cast<std::size_t>(len));
    std::size_t used = without_trailing_zeros(r.arguments.data(), r.arguments.size());
    const std::uint8_t* report = bytes + (len == 91 ? 1 : 0);
    bool sum_ok = report[88] == orlix::hid::checksum(r);
    return fmt::format("st={:02x} tx={:02x} seq={:04x} size={:02x} cls={:02x} cmd={:02x} args={}{}",
                       r.status, r.transaction_id, r.sequence, r.data_size, r.command_class,
                       r.command_id, hex(r.arguments.data(), used), sum_ok ? "" : " bad-checksum");
}

int list() {
    hid_device_info* all = hid_enumerate(0, 0);
    for (hid_device_info* d = all; d; d = d->next) {
        std::printf("%s %04x:%04x iface=%d serial=%s product=%s\n", d->path, d->vendor_id,
                    d->product_id, d->interface_number, narrow(d->serial_number).c_str(),
                    narrow(d->product_string).c_str());
    }
    hid_free_enumeration(all);
    return 0;
}

int xfer(int argc, char** argv) {
    hid_device* dev = hid_open_path(argv[0]);
    if (!dev) {
        std::printf("open failed: %s\n", error_text(nullptr).c_str());
        return 1;
    }
    std::printf("open ok\n");
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "get") != 0) {
            WireBuffer wire{};
            if (!build_request(argv[i], wire)) {
                std::fprintf(stderr, "hid_probe: bad request '%s'\n", argv[i]);
                return 2;
            }
            int sent = hid_send_feature_report(dev, wire.data(), wire.size());
            if (sent < 0) {
                std::printf("send -1 %s\n", error_text(dev).c_str());
                status = 1;
                continue;
            }
            std::printf("send %d\n", sent);
        }
        WireBuffer answer{};
        int got = hid_get_feature_report(dev, answer.data(), answer.size());
        if (got < 0) {
            std::printf("get -1 %s\n", error_text(dev).c_str());
            status = 1;
            continue;
        }
        std::printf("get %d %s\n", got, describe(answer.data(), got).c_str());
    }
    hid_close(dev);
    return status;
}

int read_reports(const char* path, int count) {
    hid_device* dev = hid_open_path(path);
    if (!dev) {
        std::printf("open failed: %s\n", error_text(nullptr).c_str());
        return 1;
    }
    int status = 0;
    for (int i = 0; i < count; ++i) {
        std::uint8_t report[64] = {};
        const int got = hid_read(dev, report, sizeof report);
        if (got < 0) {
            std::printf("read -1\n");
            status = 1;
            break;
        }
        std::printf("read %d %s\n", got, hex(report, static_cast<std::size_t>(got)).c_str());
    }
    hid_close(dev);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (hid_init() != 0) return 3;
    int status = 2;
    if (argc == 2 && std::strcmp(argv[1], "list") == 0) {
        status = list();
    } else if (argc >= 3 && std::strcmp(argv[1], "xfer") == 0) {
        status = xfer(argc - 2, argv + 2);
    } else if (argc == 4 && std::strcmp(argv[1], "read") == 0) {
        status = read_reports(argv[2], std::atoi(argv[3]));
    } else {
        std::fprintf(stderr, "usage: hid_probe list | hid_probe xfer PATH [REQUEST|get]... | "
                             "hid_probe read PATH N\n");
    }
    hid_exit();
    return status;
}
