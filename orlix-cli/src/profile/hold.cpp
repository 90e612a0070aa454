// Taking the profile for writing: where the file really is, whether it may be written, and the
// lock that keeps two writers from losing each other's change.
//
// The lock is an flock on the directory that holds the file. The file itself cannot carry it:
// every write replaces it by a rename, so a later writer would open, and lock, another file.

#include "hold.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <climits>
#include <utility>

#include "orlix/hid/transport.hpp"
#include "replace_file.hpp"

namespace orlix::profile {

namespace {

/// `path` with the links of its last part followed, as far as they go: the last name may not
/// exist yet.
hid::Result<std::string, CommandError> follow_links(const std::string& path) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {  // the system's own bound on links in a row
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno == ENOENT) return at;
            return CommandError::wrap_os(fmt::format("resolve {}", path), errno);
        }
        if (!S_ISLNK(st.st_mode)) return at;
        std::string to(PATH_MAX, '\0');
        const ssize_t n = ::readlink(at.c_str(), to.data(), to.size());
        if (n < 0) return CommandError::wrap_os(fmt::format("resolve {}", path), errno);
        to.resize(static_cast<std::size_t>(n));
        at = to.starts_with('/') ? to : fmt::format("{}/{}", directory_of(at), to);
    }
    return CommandError::wrap_os(fmt::format("resolve {}", path), ELOOP);
}

/// As root, only root's own profile is written. Another user's file or directory is that user's
/// to write: a file root wrote there would be root's, and a link that user placed there could
/// point root's write anywhere. `path` or, when it does not exist yet, its nearest ancestor.
CommandResult refuse_other_users(std::string path) {
    struct stat st {};
    while (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT || path == "." || path == "/") return {};
        path = directory_of(path);
    }
    if (st.st_uid == 0) return {};
    return CommandError::plain(fmt::format(
        "refusing to write the profile as root: {} belongs to user {}; run orlix as that user",
        path, st.st_uid));
}

/// Creates the directories above the profile, as private as the rest of the user's settings.
CommandResult make_parents(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            return CommandError::wrap_os(fmt::format("create {}", dir), errno);
        }
    }
    return {};
}

/// A descriptor of `dir` holding the writers' lock.
hid::Result<int, CommandError> lock_directory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return CommandError::wrap_os(fmt::format("lock {}", dir), errno);
    const int error = hid::lock_waiting(fd, dir);
    if (error == 0) return fd;
    ::close(fd);
    if (error == EWOULDBLOCK) {
        return CommandError::plain("the profile is busy: another orlix process is updating it");
    }
    return CommandError::wrap_os(fmt::format("lock {}", dir), error);
}

}  // namespace

Hold::Hold(Hold&& other) noexcept
    : target_(std::move(other.target_)),
      mode_(other.mode_),
      lock_(std::exchange(other.lock_, -1)) {}

Hold::~Hold() {
    if (lock_ >= 0) ::close(lock_);  // drops the lock
}

hid::Result<Hold, CommandError> hold(const Location& where) {
    auto target = follow_links(where.path);
    if (!target) return std::move(target).error();
    const std::string dir = directory_of(*target);
    if (::geteuid() == 0) {
        for (const std::string& path : {where.path, directory_of(where.path), *target, dir}) {
            if (auto refused = refuse_other_users(path); !refused)
                return std::move(refused).error();
        }
    }
    std::optional<mode_t> mode;
    struct stat st {};
    if (::stat(target->c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
        // Root may write any file: the file's own bits say whether its owner meant it to stay.
        const bool read_only = ::geteuid() == 0
                                   ? (st.st_mode & S_IWUSR) == 0
                                   : ::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0;
        if (read_only) {
            return CommandError::plain(
                fmt::format("refusing to write {}: it is read-only", *target));
        }
    }
    if (auto made = make_parents(*target); !made) return std::move(made).error();
    // The file is replaced by a new one made beside it, never written into.
    if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return CommandError::wrap_os(fmt::format("write {}", *target), errno);
    }
    auto lock = lock_directory(dir);
    if (!lock) return std::move(lock).error();
    return Hold(std::move(*target), mode, *lock);
}

}  // namespace orlix::profile
