#include "watch.hpp"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "desktop.hpp"
#include "orlix/hid/notification.hpp"
#include "orlix/hid/protocol.hpp"
#include "orlix/hid/settings.hpp"
#include "streams.hpp"

namespace orlix {

void BatteryAlarm::power(bool connected) {
    powered_ = connected;
    if (connected && warned_) charged_ = true;
}

bool BatteryAlarm::level(unsigned percent, unsigned threshold) {
    if (warned_) {
        if (!charged_ || percent <= threshold) return false;
        warned_ = false;
        charged_ = false;
    }
    if (powered_ || percent >= threshold) return false;
    warned_ = true;
    return true;
}

namespace {

std::atomic<bool> waiting{false};
std::atomic<bool> stopping{false};

/// SIGTERM and SIGINT are taken by a thread of their own that sleeps in sigwait: a read in
/// progress need not be interruptible for the watcher to end at once (umockdev's emulated
/// nodes, for one, block signals around each call). While the watcher waits nothing is left to
/// do, so it ends there and then; an apply under way finishes first.
void catch_stop() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    std::thread([stop] {
        int signal = 0;
        while (sigwait(&stop, &signal) != 0) {
        }
        stopping = true;
        if (waiting) _exit(0);
    }).detach();
}

/// Puts out what one apply printed and left, at once: the watcher's output goes to the journal.
void show(const CommandContext& context, const CommandResult& result) {
    std::string& document = context.output.document;
    std::fwrite(document.data(), 1, document.size(), stdout);
    document.clear();
    streams::flush_stdout();
    if (!result) {
        const std::string report = render_report(result.error());
        std::fwrite(report.data(), 1, report.size(), stderr);
    }
}

/// The notification node of the mouse on `node`, open, when its entry asks to be watched and
/// the mouse has one. Opened before the first apply, so that nothing sent meanwhile is lost.
std::optional<hid::NotificationNode> open_notifications(const CommandContext& context,
                                                        const std::string& node,
                                                        const WatchProfile& profile) {
    auto wanted = profile.wanted(context, node);
    if (!wanted || !*wanted) return std::nullopt;  // apply reports a bad profile
    auto path = hid::find_notification_node(node);
    if (!path) return std::nullopt;
    auto opened = hid::NotificationNode::open(*path);
    if (!opened) {
        const std::string report = render_report(CommandError::wrap(
            "cannot watch the mouse",
            CommandError::wrap_os(fmt::format("open {}", *path), opened.error())));
        std::fwrite(report.data(), 1, report.size(), stderr);
        return std::nullopt;
    }
    return std::move(*opened);
}

const hid::SupportedDevice* mouse_on(const std::vector<hid::SupportedDevice>& mice,
                                     const std::string& node) {
    for (const auto& m : mice) {
        if (m.path == node) return &m;
    }
    return nullptr;
}

/// The mouse's low-battery threshold in percent: the one read a battery report needs.
std::optional<unsigned> threshold(const hid::SupportedDevice& mouse) {
    auto device = hid::open_supported(mouse);
    if (!device) {
        fmt::print(stderr, "Warning: cannot read the low-battery threshold: {}\n",
                   CommandError::from(device.error()).message);
        return std::nullopt;
    }
    auto percent = hid::get_low_battery_threshold(*device);
    if (!percent) {
        fmt::print(stderr, "Warning: cannot read the low-battery threshold: {}\n",
                   CommandError::from(percent.error()).message);
        return std::nullopt;
    }
    return *percent;
}

void tell_low_battery(const hid::DeviceSpec& spec, unsigned percent) {
    const std::string text =
        fmt::format("{}: battery at {} %", hid::mouse_name(spec.name), percent);
    if (auto failed = desktop::notify(text)) {
        fmt::print(stderr, "{}; not shown: {}\n", text, *failed);
    } else {
        fmt::print("{}: told the desktop\n", text);
    }
    std::fflush(stderr);
    streams::flush_stdout();
}

CommandResult watch(const CommandContext& context, const ApplyArgs& args,
                    const WatchProfile& profile, const hid::NotificationNode& notes,
                    const std::string& node) {
    const auto mice = hid::list_supported(context.hid);
    const hid::SupportedDevice* mouse = mouse_on(mice, node);
    const bool has_battery = mouse != nullptr && mouse->spec->battery.has_value();
    fmt::print("Watching {} for notifications\n", notes.path());
    streams::flush_stdout();

    BatteryAlarm alarm;
    std::array<std::uint8_t, 64> buffer{};
    for (;;) {
        waiting = true;
        if (stopping) return {};
        const auto read = notes.read(buffer);
        waiting = false;
        if (read.end == hid::ReadEnd::Gone) return {};
        if (read.end == hid::ReadEnd::Interrupted) continue;
        if (read.end == hid::ReadEnd::Failed) {
            return CommandError::wrap_os(fmt::format("read {}", notes.path()), read.error);
        }
        const auto notice = hid::classify_notification({buffer.data(), read.length});
        switch (notice.kind) {
            case hid::Notification::Kind::Online:
                show(context, profile.apply(context, args));
                break;
            case hid::Notification::Kind::Power:
                alarm.power(notice.powered);
                break;
            case hid::Notification::Kind::Battery: {
                if (!has_battery || !alarm.listening()) break;
                const unsigned percent = hid::scale_to_percent(notice.level);
                const auto limit = threshold(*mouse);
                if (limit && alarm.level(percent, *limit)) tell_low_battery(*mouse->spec, percent);
                break;
            }
            case hid::Notification::Kind::Offline:
            case hid::Notification::Kind::Other:
                break;
        }
    }
}

}  // namespace

CommandResult run_apply_watch(const CommandContext& context, const ApplyArgs& args,
                              const WatchProfile& profile) {
    if (!args.node) {
        return CommandError::plain("--watch follows one mouse: name its node with --node");
    }
    const std::string node = args.node->starts_with('/') ? *args.node : "/dev/" + *args.node;
    const auto notes = open_notifications(context, node, profile);
    if (notes) catch_stop();
    CommandResult applied = profile.apply(context, args);
    if (!notes) return applied;
    show(context, applied);
    return watch(context, args, profile, *notes, node);
}

}  // namespace orlix
