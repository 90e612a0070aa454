#include "udev.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "text.hpp"

extern char** environ;

namespace orlix {

namespace {

constexpr const char* UDEVADM = "udevadm";
constexpr std::initializer_list<const char*> RELOAD_ARGS = {"control", "--reload"};
constexpr std::initializer_list<const char*> TRIGGER_ARGS = {"trigger", "--subsystem-match=usb",
                                                             "--subsystem-match=hidraw"};

constexpr std::array<std::string_view, 5> CONSENT = {"y", "Y", "yes", "Yes", "YES"};

std::string with_path(std::string_view action, std::string_view path) {
    return fmt::format("{} {}", action, path);
}

/// One line from standard input, its newline included. Read a byte at a time straight from the
/// descriptor so that nothing after the line is consumed: whatever follows stays for the
/// process that replaces this one.
hid::Result<std::string, CommandError> read_answer() {
    std::string line;
    for (;;) {
        char c;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return CommandError::wrap_os("read confirmation", errno);
        }
        if (n == 0) break;
        line += c;
        if (c == '\n') break;
    }
    if (!is_utf8(line)) {
        return CommandError::wrap("read confirmation",
                                  CommandError::plain("stream did not contain valid UTF-8"));
    }
    return line;
}

hid::Result<std::string, CommandError> current_executable() {
    std::string buf(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return CommandError::wrap_os("locate current executable", errno);
        if (static_cast<std::size_t>(n) < buf.size()) {
            buf.resize(static_cast<std::size_t>(n));
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

std::string describe_status(int status) {
    if (WIFEXITED(status)) return fmt::format("exit status: {}", WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        std::string text = fmt::format("signal: {}", sig);
        if (const char* abbrev = sigabbrev_np(sig)) text += fmt::format(" (SIG{})", abbrev);
        if (WCOREDUMP(status)) text += " (core dumped)";
        return text;
    }
    return fmt::format("wait status: {}", status);
}

/// Writes the whole body, creating the file 0666 before the umask or truncating it.
int write_rule_file() {
    const std::string path(RULES_PATH);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    std::string_view rest = RULE_BODY;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return err;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // A delayed write error surfaces only at close; the file is not good then.
    if (::close(fd) != 0 && errno != EINTR) return errno;
    return 0;
}

}  // namespace

CommandResult ensure_root(bool yes, std::span<const char* const> argv) {
    if (::geteuid() == 0) return {};

    if (!yes) {
        const std::string prompt = fmt::format(
            "This needs root to write {} and reload udev.\nRe-run via `sudo`? [y/N] ", RULES_PATH);
        std::fwrite(prompt.data(), 1, prompt.size(), stderr);
        std::fflush(stderr);

        auto answer = read_answer();
        if (!answer) return std::move(answer).error();
        bool consent = false;
        if (!answer->empty()) {
            const std::string_view word = trim_unicode(*answer);
            for (std::string_view c : CONSENT) consent = consent || word == c;
        }
        if (!consent) {
            return CommandError::plain(
                "aborted: udev install needs root and consent to use sudo was declined");
        }
    }

    auto exe = current_executable();
    if (!exe) return std::move(exe).error();

    std::vector<const char*> command = {"sudo", "--preserve-env=PATH", exe->c_str()};
    if (!argv.empty()) command.insert(command.end(), argv.begin() + 1, argv.end());
    command.push_back(nullptr);

    // The new image starts with empty buffers: anything still buffered here would be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    ::execvp(command[0], const_cast<char* const*>(command.data()));
    return CommandError::wrap_os("exec sudo", errno);
}

CommandResult run_udevadm(std::initializer_list<const char*> args) {
    std::vector<const char*> command = {UDEVADM};
    command.insert(command.end(), args.begin(), args.end());
    command.push_back(nullptr);

    // The child writes to the same streams; what was printed before it must come first.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = 0;
    const int spawn_error = ::posix_spawnp(&pid, UDEVADM, nullptr, nullptr,
                                           const_cast<char* const*>(command.data()), environ);
    const std::string spawn_context = with_path("spawn", UDEVADM);
    if (spawn_error != 0) return CommandError::wrap_os(spawn_context, spawn_error);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return CommandError::wrap_os(spawn_context, errno);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};

    std::string line = UDEVADM;
    for (const char* a : args) line += fmt::format(" {}", a);
    return CommandError::plain(fmt::format("{} exited with {}", line, describe_status(status)));
}

CommandResult udev_install(bool yes, std::span<const char* const> argv) {
    if (auto root = ensure_root(yes, argv); !root) return root;

    const std::filesystem::path dir = std::filesystem::path(RULES_PATH).parent_path();
    if (dir.empty()) return CommandError::plain("rules path has no parent");
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return CommandError::wrap_os(with_path("create", dir.native()), ec.value());

    if (const int err = write_rule_file(); err != 0) {
        return CommandError::wrap_os(with_path("write", RULES_PATH), err);
    }
    if (::chmod(std::string(RULES_PATH).c_str(), 0644) != 0) {
        return CommandError::wrap_os(with_path("chmod", RULES_PATH), errno);
    }

    if (auto r = run_udevadm(RELOAD_ARGS); !r) return r;
    if (auto r = run_udevadm(TRIGGER_ARGS); !r) return r;

    fmt::print("Installed {}\nReplug the device or reboot if it was already connected.\n",
               RULES_PATH);
    return {};
}

CommandResult udev_uninstall(bool yes, std::span<const char* const> argv) {
    if (auto root = ensure_root(yes, argv); !root) return root;

    if (::unlink(std::string(RULES_PATH).c_str()) != 0) {
        if (errno == ENOENT) {
            fmt::print("{} not present, nothing to remove.\n", RULES_PATH);
            return {};
        }
        return CommandError::wrap_os(with_path("remove", RULES_PATH), errno);
    }

    if (auto r = run_udevadm(RELOAD_ARGS); !r) return r;
    if (auto r = run_udevadm(TRIGGER_ARGS); !r) return r;

    fmt::print("Removed {}\n", RULES_PATH);
    return {};
}

CommandResult udev_show() {
    std::fwrite(RULE_BODY.data(), 1, RULE_BODY.size(), stdout);
    std::fflush(stdout);

    struct stat st {};
    const bool installed = ::stat(std::string(RULES_PATH).c_str(), &st) == 0;
    fmt::print(stderr, "\nDestination: {}\nInstalled:   {}\n", RULES_PATH, installed);
    return {};
}

CommandResult run_udev(const UdevArgs& args, std::span<const char* const> argv) {
    switch (args.action) {
        case UdevAction::Install:
            return udev_install(args.yes, argv);
        case UdevAction::Uninstall:
            return udev_uninstall(args.yes, argv);
        case UdevAction::Show:
            return udev_show();
    }
    return udev_show();
}

}  // namespace orlix
