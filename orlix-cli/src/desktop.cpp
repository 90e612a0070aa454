#include "desktop.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>

namespace orlix::desktop {

namespace {

// The part of sd-bus's stable interface used here (sd-bus.h is not needed to build).
struct sd_bus;
struct sd_bus_message;
struct sd_bus_error {
    const char* name;
    const char* message;
    int need_free;
};
using OpenUser = int (*)(sd_bus**);
using CallMethod = int (*)(sd_bus*, const char*, const char*, const char*, const char*,
                           sd_bus_error*, sd_bus_message**, const char*, ...);
using CloseBus = sd_bus* (*)(sd_bus*);
using UnrefMessage = sd_bus_message* (*)(sd_bus_message*);
using FreeError = void (*)(sd_bus_error*);

constexpr const char* LIBRARY = "libsystemd.so.0";

struct Bus {
    void* library = nullptr;
    OpenUser open_user = nullptr;
    CallMethod call_method = nullptr;
    CloseBus close = nullptr;
    UnrefMessage unref_message = nullptr;
    FreeError free_error = nullptr;
};

template <class F>
bool bind(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

/// sd-bus, loaded on first use and kept for the rest of the run.
const Bus* load(std::string& why) {
    static Bus bus;
    if (bus.library != nullptr) return &bus;
    void* library = dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* text = dlerror();
        why = fmt::format("cannot load {}: {}", LIBRARY, text ? text : "unknown error");
        return nullptr;
    }
    if (!bind(library, "sd_bus_open_user", bus.open_user) ||
        !bind(library, "sd_bus_call_method", bus.call_method) ||
        !bind(library, "sd_bus_flush_close_unref", bus.close) ||
        !bind(library, "sd_bus_message_unref", bus.unref_message) ||
        !bind(library, "sd_bus_error_free", bus.free_error)) {
        why = fmt::format("{} lacks the sd-bus functions", LIBRARY);
        dlclose(library);
        return nullptr;
    }
    bus.library = library;
    return &bus;
}

/// Sends the notification from this process: loads sd-bus, asks the session bus.
std::optional<std::string> send(std::string_view summary) {
    std::string why;
    const Bus* bus = load(why);
    if (bus == nullptr) return why;
    sd_bus* connection = nullptr;
    if (const int r = bus->open_user(&connection); r < 0) {
        return fmt::format("no session bus: {}", std::strerror(-r));
    }
    const std::string text(summary);
    sd_bus_error error{nullptr, nullptr, 0};
    sd_bus_message* reply = nullptr;
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    const int r = bus->call_method(
        connection, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.Notifications", "Notify", &error, &reply, "susssasa{sv}i", "orlix",
        std::uint32_t{0}, "battery-caution", text.c_str(), "", 0u, 0u, std::int32_t{-1});
    std::optional<std::string> failure;
    if (r < 0) {
        failure = fmt::format("the desktop's notification service did not take it: {}",
                              error.message != nullptr ? error.message : std::strerror(-r));
    }
    bus->free_error(&error);
    if (reply != nullptr) bus->unref_message(reply);
    bus->close(connection);
    return failure;
}

void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

// libsystemd and the libraries it pulls in (libgcrypt, the compressors) add about 1.5 MB to a
// process that loads them, and unloading does not give all of it back. A watcher stays for as
// long as its receiver is plugged in and sends one notification per discharge, so the message
// is sent by a child that ends right after: the watcher itself never carries them. The child
// only loads, connects and calls; the watcher's other thread holds no lock that it could need.
std::optional<std::string> notify(std::string_view summary) {
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        return fmt::format("cannot start the sender: {}", std::strerror(errno));
    }
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(channel[0]);
        close(channel[1]);
        return fmt::format("cannot start the sender: {}", std::strerror(error));
    }
    if (child == 0) {
        close(channel[0]);
        // The watcher blocks SIGTERM and SIGINT for its signal thread, which the child lacks:
        // a stop of the unit must end the child too.
        sigset_t none;
        sigemptyset(&none);
        pthread_sigmask(SIG_SETMASK, &none, nullptr);
        const auto failed = send(summary);
        if (failed) write_all(channel[1], *failed);
        _exit(failed ? 1 : 0);
    }
    close(channel[1]);
    std::string why;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        why.append(buffer, static_cast<std::size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
    if (why.empty()) why = "the sender ended without a word";
    return why;
}

}  // namespace orlix::desktop
