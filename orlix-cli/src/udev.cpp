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
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "documents.hpp"
#include "replace_file.hpp"
#include "streams.hpp"
#include "text.hpp"
#include "units.hpp"

namespace orlix {

namespace {

constexpr std::string_view UDEVADM = "udevadm";
constexpr std::string_view SYSTEMCTL = "systemctl";
/// Where root takes udevadm and systemctl from: never from a PATH that the calling user may
/// have set.
constexpr std::array<std::string_view, 4> TOOL_DIRS = {"/usr/bin", "/bin", "/usr/sbin", "/sbin"};
/// All the environment the tools get.
constexpr std::array<const char*, 2> TOOL_ENV = {"PATH=/usr/bin:/bin:/usr/sbin:/sbin", nullptr};
constexpr std::initializer_list<const char*> RELOAD_ARGS = {"control", "--reload"};
constexpr std::initializer_list<const char*> TRIGGER_ARGS = {"trigger", "--subsystem-match=usb",
                                                             "--subsystem-match=hidraw"};
constexpr std::initializer_list<const char*> DAEMON_RELOAD_ARGS = {"daemon-reload"};
/// Present while systemd is the running service manager (what sd_booted() looks at).
constexpr std::string_view SYSTEMD_RUNNING = "/run/systemd/system";

/// What root is needed for when only the rule is written or removed.
const std::string NEEDS_RULE = fmt::format("write {} and reload udev", RULES_PATH);

/// What is installed, in one line, where the package's units are there and where not.
constexpr std::string_view GRANT =
    "The rule lets the user at the active seat open the hidraw nodes of the supported Razer "
    "mice.\n";
constexpr std::string_view GRANT_WITH_UNITS =
    "The rule lets the user at the active seat open the supported Razer mice; the systemd units "
    "apply each user's profile when a mouse appears, at login and after resume.\n";

constexpr std::array<std::string_view, 5> CONSENT = {"y", "Y", "yes", "Yes", "YES"};

std::string with_path(std::string_view action, std::string_view path) {
    return fmt::format("{} {}", action, path);
}

std::string command_line(std::string_view tool, std::initializer_list<const char*> args) {
    std::string line(tool);
    for (const char* a : args) line += fmt::format(" {}", a);
    return line;
}

/// One line from standard input, its newline included, or nullopt when it is longer than
/// CONSENT_LINE_MAX (so that endless input cannot grow it without end). Read a byte at a time
/// straight from the descriptor so that nothing after the line is consumed: whatever follows
/// stays for the process that replaces this one.
hid::Result<std::optional<std::string>, CommandError> read_answer() {
    std::string line;
    for (;;) {
        if (line.size() == CONSENT_LINE_MAX) return std::optional<std::string>();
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
    return std::optional<std::string>(std::move(line));
}

bool is_consent(const std::optional<std::string>& answer) {
    if (!answer || answer->empty()) return false;
    const std::string_view word = trim_unicode(*answer);
    for (std::string_view c : CONSENT) {
        if (word == c) return true;
    }
    return false;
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

/// The tools that run a command as root, in the order they are tried: sudo where it is
/// installed, else systemd's run0, else polkit's pkexec (which image-based systems have).
constexpr std::array<std::string_view, 3> ELEVATORS = {"sudo", "run0", "pkexec"};

struct Elevator {
    std::string_view name;
    std::string path;
};

bool is_executable_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

/// The first of ELEVATORS that the PATH search finds, searched as execvp would: an unset PATH
/// means the system's default, an empty entry the current directory.
std::optional<Elevator> find_elevator() {
    const char* env = std::getenv("PATH");
    const std::string_view search = env != nullptr ? env : "/bin:/usr/bin";
    for (std::string_view name : ELEVATORS) {
        std::string_view rest = search;
        for (;;) {
            const std::size_t colon = rest.find(':');
            const std::string_view dir = rest.substr(0, colon);
            std::string path = dir.empty() ? std::string(name) : fmt::format("{}/{}", dir, name);
            if (is_executable_file(path)) return Elevator{name, std::move(path)};
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    return std::nullopt;
}

/// "a, b or c"
template <std::size_t N>
std::string join_names(const std::array<std::string_view, N>& names) {
    std::string out;
    for (std::size_t i = 0; i < N; ++i) {
        if (i != 0) out += i + 1 == N ? " or " : ", ";
        out += names[i];
    }
    return out;
}

/// The first executable regular file of that name in the system directories.
std::optional<std::string> find_tool(std::string_view name) {
    for (std::string_view dir : TOOL_DIRS) {
        std::string path = fmt::format("{}/{}", dir, name);
        if (is_executable_file(path)) return path;
    }
    return std::nullopt;
}

CommandResult run_tool(std::string_view name, const std::string& path,
                       std::initializer_list<const char*> args) {
    std::vector<const char*> command = {name.data()};
    command.insert(command.end(), args.begin(), args.end());
    command.push_back(nullptr);

    // The child writes to the same streams; what was printed before it must come first.
    streams::flush_stdout();
    std::fflush(stderr);
    pid_t pid = 0;
    const int spawn_error = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr,
                                          const_cast<char* const*>(command.data()),
                                          const_cast<char* const*>(TOOL_ENV.data()));
    const std::string spawn_context = with_path("spawn", path);
    if (spawn_error != 0) return CommandError::wrap_os(spawn_context, spawn_error);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return CommandError::wrap_os(spawn_context, errno);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    return CommandError::plain(
        fmt::format("{} exited with {}", command_line(name, args), describe_status(status)));
}

/// The report's message: the state left behind, what went wrong, and the commands that finish.
std::string unfinished(std::string_view state, std::string_view failure,
                       const std::vector<std::string>& by_hand) {
    std::string out = fmt::format("{}; {}\nTo finish by hand, run as root:", state, failure);
    for (const std::string& command : by_hand) out += fmt::format("\n    {}", command);
    return out;
}

/// Whether the system's service manager must read the units again after this change.
bool reload_systemd(bool system_units_changed) {
    struct stat st {};
    return system_units_changed && ::stat(std::string(SYSTEMD_RUNNING).c_str(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

/// Reloads the rules and re-triggers usb and hidraw, and then, when `systemd`, the system's service
/// manager, so that the sleep targets want the resume unit from now on.
CommandResult reload_all(std::string_view state, bool systemd) {
    std::vector<std::string> by_hand = {command_line(UDEVADM, RELOAD_ARGS),
                                        command_line(UDEVADM, TRIGGER_ARGS)};
    const std::string daemon_reload = command_line(SYSTEMCTL, DAEMON_RELOAD_ARGS);
    if (systemd) by_hand.push_back(daemon_reload);

    const std::optional<std::string> udevadm = find_tool(UDEVADM);
    if (!udevadm) {
        return CommandError::plain(unfinished(
            state, "udev not reloaded: no udevadm in /usr/bin, /bin, /usr/sbin or /sbin", by_hand));
    }
    if (auto r = run_tool(UDEVADM, *udevadm, RELOAD_ARGS); !r) {
        return CommandError::wrap(unfinished(state, "reload failed", by_hand),
                                  std::move(r).error());
    }
    if (auto r = run_tool(UDEVADM, *udevadm, TRIGGER_ARGS); !r) {
        return CommandError::wrap(unfinished(state, "trigger failed", by_hand),
                                  std::move(r).error());
    }
    if (!systemd) return {};
    by_hand = {daemon_reload};
    const std::optional<std::string> systemctl = find_tool(SYSTEMCTL);
    if (!systemctl) {
        return CommandError::plain(unfinished(
            state, "systemd not reloaded: no systemctl in /usr/bin, /bin, /usr/sbin or /sbin",
            by_hand));
    }
    if (auto r = run_tool(SYSTEMCTL, *systemctl, DAEMON_RELOAD_ARGS); !r) {
        return CommandError::wrap(unfinished(state, "systemd reload failed", by_hand),
                                  std::move(r).error());
    }
    return {};
}

/// "a", "a and b", "a, b and c"
std::string join_paths(const std::vector<std::string>& paths) {
    std::string out;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i != 0) out += i + 1 == paths.size() ? " and " : ", ";
        out += paths[i];
    }
    return out;
}

/// Creates the directory of `path` and its parents (mode 0755 under the umask set by install).
CommandResult create_parent(std::string_view path) {
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return CommandError::wrap_os(with_path("create", dir.native()), ec.value());
    return {};
}

/// Writes the units and their links, in order. A failure names what is already written.
CommandResult write_units(const std::string& orlix, std::vector<std::string>& written) {
    for (const UnitPath& u : unit_paths()) {
        CommandResult r = create_parent(u.path);
        if (r && u.link) r = replace_link(u.path, u.target);
        if (r && !u.link) r = replace_file(u.path, unit_text(u.unit, orlix));
        if (!r) {
            return CommandError::wrap(
                fmt::format("{} written; stopped at {}", join_paths(written), u.path),
                std::move(r).error());
        }
        written.push_back(u.path);
    }
    return {};
}

/// The first 512 bytes of a file, fewer if it is shorter or cannot be read. (POSIX calls
/// rather than a file stream, which would bring the C++ runtime's file buffers into every run's
/// start-up: their imports are bound when the program starts.)
std::string read_head(const std::string& path) {
    std::string head(512, '\0');
    std::size_t got = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        while (got < head.size()) {
            const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    head.resize(got);
    return head;
}

/// Whether what is at `u.path` is orlix's own: a unit that orlix wrote, or a link to its unit.
bool is_ours(const UnitPath& u) {
    struct stat st {};
    if (::lstat(u.path.c_str(), &st) != 0) return false;
    if (u.link) {
        if (!S_ISLNK(st.st_mode)) return false;
        std::error_code ec;
        return std::filesystem::read_symlink(u.path, ec).native() == u.target && !ec;
    }
    if (!S_ISREG(st.st_mode)) return false;
    return is_orlix_unit(u.unit, read_head(u.path));
}

/// Removes `path`; false when there was nothing to remove.
hid::Result<bool, CommandError> remove_file(std::string_view path) {
    if (::unlink(std::string(path).c_str()) == 0) return true;
    if (errno == ENOENT) return false;
    return CommandError::wrap_os(with_path("remove", path), errno);
}

/// The document of every udev action with --json: the state after it.
CommandResult emit_state(Output& output) {
    return output.emit(documents::udev(rule_body(), udev_state()));
}

}  // namespace

CommandResult ensure_root(bool yes, std::string_view action, std::string_view grant,
                          std::string_view needs, std::span<const char* const> argv) {
    if (::geteuid() == 0) return {};

    // The tool comes from the user's PATH (the user's own choice); asking for consent to a tool
    // that is not there would only lead to a failure.
    std::optional<Elevator> elevator = find_elevator();
    if (!elevator) {
        return CommandError::plain(
            fmt::format("{} needs root, but none of {} is on the PATH; run it as root", action,
                        join_names(ELEVATORS)));
    }

    if (!yes) {
        const std::string prompt = fmt::format("{}This needs root to {}.\nRe-run via `{}`? [y/N] ",
                                               grant, needs, elevator->name);
        std::fwrite(prompt.data(), 1, prompt.size(), stderr);
        std::fflush(stderr);

        auto answer = read_answer();
        if (!answer) return std::move(answer).error();
        if (!is_consent(*answer)) {
            return CommandError::plain(
                fmt::format("aborted: {} needs root and consent to use {} was declined", action,
                            elevator->name));
        }
    }

    auto exe = current_executable();
    if (!exe) return std::move(exe).error();

    // The program run as root is named by its full path, and nothing of the user's PATH is
    // passed on.
    std::vector<const char*> command = {elevator->name.data(), exe->c_str()};
    if (!argv.empty()) command.insert(command.end(), argv.begin() + 1, argv.end());
    command.push_back(nullptr);

    // The new image starts with empty buffers: anything still buffered here would be lost.
    streams::flush_stdout();
    std::fflush(stderr);
    ::execv(elevator->path.c_str(), const_cast<char* const*>(command.data()));
    return CommandError::wrap_os(fmt::format("exec {}", elevator->name), errno);
}

CommandResult udev_install(bool yes, std::span<const char* const> argv, Output& output) {
    const bool units = !udev_state().units_packaged;
    const std::string needs =
        units ? fmt::format("write {} and units in {} and {}, and reload udev and systemd",
                            RULES_PATH, USER_UNIT_DIR, SYSTEM_UNIT_DIR)
              : NEEDS_RULE;
    if (auto root = ensure_root(yes, "udev install", units ? GRANT_WITH_UNITS : GRANT, needs, argv);
        !root) {
        return root;
    }

    // Whatever umask root's shell has, nothing created here may be writable by others.
    ::umask(022);
    if (auto r = create_parent(RULES_PATH); !r) return r;
    if (auto r = replace_file(RULES_PATH, rule_body()); !r) return r;
    auto legacy = remove_file(LEGACY_RULES_PATH);
    if (!legacy) return std::move(legacy).error();
    if (*legacy && !output.json) {
        fmt::print("Removed {} (written by an earlier version)\n", LEGACY_RULES_PATH);
    }

    // The units run the very binary that installs them, wherever it was unpacked.
    std::vector<std::string> written = {std::string(RULES_PATH)};
    if (units) {
        auto exe = current_executable();
        if (!exe) return std::move(exe).error();
        if (auto r = write_units(*exe, written); !r) return r;
    }

    const std::string state = units ? fmt::format("written: {}", join_paths(written))
                                    : with_path("rule written to", RULES_PATH);
    if (auto r = reload_all(state, reload_systemd(units)); !r) return r;

    if (output.json) return emit_state(output);
    for (const std::string& path : written) fmt::print("Installed {}\n", path);
    fmt::print("Replug the device or reboot if it was already connected.\n");
    return {};
}

CommandResult udev_uninstall(bool yes, std::span<const char* const> argv, Output& output) {
    if (auto root = ensure_root(yes, "udev uninstall", {}, NEEDS_RULE, argv); !root) return root;

    std::vector<std::string> removed;
    for (std::string_view path : {RULES_PATH, LEGACY_RULES_PATH}) {
        auto r = remove_file(path);
        if (!r) return std::move(r).error();
        if (*r) removed.emplace_back(path);
    }
    // Only what orlix wrote goes: a unit or link of the same name that someone else made stays.
    bool system_units = false;
    for (const UnitPath& u : unit_paths()) {
        if (!is_ours(u)) continue;
        auto r = remove_file(u.path);
        if (!r) return std::move(r).error();
        if (!*r) continue;
        removed.push_back(u.path);
        system_units = system_units || u.system;
    }
    if (removed.empty()) {
        if (output.json) return emit_state(output);
        fmt::print("{} not present, nothing to remove.\n", RULES_PATH);
        return {};
    }

    if (auto r = reload_all("removed " + join_paths(removed), reload_systemd(system_units)); !r) {
        return r;
    }

    if (output.json) return emit_state(output);
    for (const std::string& path : removed) fmt::print("Removed {}\n", path);
    return {};
}

CommandResult udev_show(Output& output) {
    if (output.json) return emit_state(output);
    const std::string body = rule_body();
    std::fwrite(body.data(), 1, body.size(), stdout);
    streams::flush_stdout();

    const UdevState state = udev_state();
    std::string status =
        fmt::format("\nDestination: {}\nInstalled:   {}\n", state.destination, state.installed);
    if (state.packaged) {
        status += fmt::format("Packaged:    {} (from the orlix package)\n", PACKAGED_RULES_PATH);
    }
    if (state.legacy) {
        status += fmt::format("Legacy:      {} (grants nothing; `orlix udev install` removes it)\n",
                              LEGACY_RULES_PATH);
    }
    if (state.units_packaged) {
        status += fmt::format(
            "Units:       {} and the others are the orlix package's; "
            "`orlix udev install` writes none\n",
            PACKAGED_PLUG_UNIT);
    }
    // What install writes (or wrote before the package came) is listed either way.
    for (const PathState& u : state.units) {
        status += fmt::format("Unit:        {} ({})\n", u.path, u.present ? "present" : "absent");
    }
    std::fwrite(status.data(), 1, status.size(), stderr);
    return {};
}

CommandResult run_udev(const UdevArgs& args, std::span<const char* const> argv, Output& output) {
    switch (args.action) {
        case UdevAction::Install:
            return udev_install(args.yes, argv, output);
        case UdevAction::Uninstall:
            return udev_uninstall(args.yes, argv, output);
        case UdevAction::Show:
            return udev_show(output);
    }
    return udev_show(output);
}

}  // namespace orlix
