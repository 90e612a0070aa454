// Where the profile is, and reading and checking it.
//
// Every value of the file goes through the same request builders as the commands, against the
// model's catalogue row: the check before `apply` sends anything and the check of what `save`
// read are the builders themselves, so no value is judged twice in two ways.

#include "file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "keys.hpp"
#include "parse.hpp"
#include "vid_pid.hpp"

namespace orlix::profile {

namespace {

CommandError file_error(std::string_view path, const Problem& p) {
    return CommandError::plain(fmt::format("{}:{}: {}", path, p.line, p.what));
}

/// The most a profile may hold: far more than any number of mice need, and a bound on what a
/// mistaken path (a log file, a device) makes a run read.
constexpr std::size_t MOST = std::size_t{1} << 20;

std::string_view kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

/// Reads the profile into `text`: false when there is none. Anything but a regular file (after
/// links) is refused before a byte is read: a FIFO would hang the run, a device flood it.
hid::Result<bool, CommandError> read_all(const std::string& path, std::string& text) {
    auto refused = [&](mode_t mode) {
        return CommandError::plain(
            fmt::format("refusing to read {}: it is {}, not a regular file", path, kind_of(mode)));
    };
    auto too_large = [&] {
        return CommandError::plain(fmt::format(
            "refusing to read {}: it is larger than 1 MiB, too large for a profile", path));
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return refused(st.st_mode);
    // Not blocking: should a FIFO take the file's place after the check, opening it returns.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return false;
        return CommandError::wrap_os(fmt::format("read {}", path), errno);
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refused(st.st_mode);
    }
    if (static_cast<std::uintmax_t>(st.st_size) > MOST) {
        ::close(fd);
        return too_large();
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return CommandError::wrap_os(fmt::format("read {}", path), err);
        }
        if (n == 0) break;
        if (text.size() + static_cast<std::size_t>(n) > MOST) {
            ::close(fd);
            return too_large();
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

Checked<Entry> check_entry(std::size_t index, const toml::node& node) {
    const auto* table = node.as_table();
    if (table == nullptr) return at(node, "mouse must be [[mouse]] tables");
    for (auto&& [key, value] : *table) {
        bool known = key.str() == "ids" || key.str() == "serial" || key.str() == "watch";
        for (const Row& row : ROWS) known = known || key.str() == row.key;
        if (!known) return at(key, fmt::format("unknown key {}", shown(key.str())));
    }
    Entry entry{index, table, {}, nullptr, false};
    const toml::node* ids = table->get("ids");
    if (ids == nullptr) return at(node, "a [[mouse]] entry needs ids = [\"VID:PID\", ...]");
    const auto* list = ids->as_array();
    if (list == nullptr || list->empty()) {
        return at(*ids, "ids must be a list of ids such as [\"1532:007c\"]");
    }
    for (const toml::node& id : *list) {
        const auto* text = id.as_string();
        if (text == nullptr) return at(id, "ids must be a list of ids such as [\"1532:007c\"]");
        auto pair = parse_vid_pid(text->get());
        if (!pair) return at(id, fmt::format("ids: {}", CommandError::from(pair.error()).message));
        const hid::DeviceSpec* spec = hid::find_spec(pair->vid, pair->pid);
        if (spec == nullptr) {
            return at(id, fmt::format("ids: {} is not a supported mouse", shown(text->get())));
        }
        entry.models.push_back(spec);
    }
    if (const toml::node* serial = table->get("serial")) {
        const auto* text = serial->as_string();
        if (text == nullptr) return at(*serial, "serial must be a text");
        entry.serial = &text->get();
    }
    if (const toml::node* watch = table->get("watch")) {
        if (!watch->is_boolean()) return at(*watch, "watch must be true or false");
        entry.watch = watch->as_boolean()->get();
    }
    // A value stands when one of the entry's models takes it: one entry may name a mouse's
    // cable and dongle ids, whose rows can differ (a dongle polling faster, say).
    for (const Row& row : ROWS) {
        const toml::node* value = table->get(row.key);
        if (value == nullptr) continue;
        std::optional<Problem> first;
        bool taken = false;
        for (const hid::DeviceSpec* spec : entry.models) {
            Steps steps;
            auto planned = row.plan(*value, *spec, steps);
            if (planned) {
                taken = true;
                break;
            }
            if (!first) first = std::move(planned).error();
        }
        if (!taken) return std::move(*first);
    }
    return entry;
}

Checked<std::vector<Entry>> check(const toml::table& root) {
    for (auto&& [key, value] : root) {
        if (key.str() != "mouse") return at(key, fmt::format("unknown key {}", shown(key.str())));
    }
    std::vector<Entry> entries;
    const toml::node* mice = root.get("mouse");
    if (mice == nullptr) return entries;
    const auto* list = mice->as_array();
    if (list == nullptr) return at(*mice, "mouse must be [[mouse]] tables");
    for (std::size_t i = 0; i < list->size(); ++i) {
        auto entry = check_entry(i, *list->get(i));
        if (!entry) return std::move(entry).error();
        entries.push_back(*entry);
    }
    return entries;
}

}  // namespace

hid::Result<Location, CommandError> locate(const std::optional<std::string>& option) {
    if (option) {
        if (option->empty()) return CommandError::plain("the profile path is empty");
        return Location{*option, true};
    }
    // Only absolute directories count, as the base-directory convention says.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return Location{fmt::format("{}/orlix/profile.toml", config), false};
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        return CommandError::plain(
            "cannot tell where the profile is: neither XDG_CONFIG_HOME nor HOME is set; "
            "name it with --profile");
    }
    return Location{fmt::format("{}/.config/orlix/profile.toml", home), false};
}

hid::Result<std::unique_ptr<Profile>, CommandError> load(const Location& where) {
    auto profile = std::make_unique<Profile>();
    auto exists = read_all(where.path, profile->text);
    if (!exists) return std::move(exists).error();
    if (!*exists) return profile;
    profile->exists = true;
    auto parsed = parse_text(profile->text, where.path);
    if (!parsed) return file_error(where.path, parsed.error());
    profile->root = std::move(*parsed);
    auto entries = check(profile->root);
    if (!entries) return file_error(where.path, entries.error());
    profile->entries = std::move(*entries);
    return profile;
}

}  // namespace orlix::profile
