#include "replace_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <climits>
#include <string>
#include <utility>

namespace orlix {

namespace {

/// The kind of a file system entry that is not a regular file, for the refusal.
std::string_view kind_of(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a directory";
    return "not a regular file";
}

int write_all(int fd, std::string_view rest) {
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

/// The directory and the name of `path`; a bare file name is in the working directory.
std::pair<std::string, std::string_view> split(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return {directory_of(path), slash == std::string_view::npos ? path : path.substr(slash + 1)};
}

/// Flushes the directory, so that a rename in it is on disk; 0 or the errno.
int sync_directory(const std::string& dir) {
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return errno;
    const int err = ::fsync(dir_fd) != 0 ? errno : 0;
    ::close(dir_fd);
    return err;
}

/// Creates the temporary file: hidden, and not ending in the target's suffix, so that nobody
/// reading the directory takes it for the real one. A name left by a crashed run is skipped.
int create_temporary(const std::string& dir, std::string_view name, std::string& temp_path) {
    for (int attempt = 0;; ++attempt) {
        temp_path = fmt::format("{}/.{}.{}.{}", dir, name, ::getpid(), attempt);
        const int fd =
            ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST || attempt == 99) return fd;
    }
}

/// Everything after the checks; gives 0 or the errno of the first failure.
int write_and_rename(const std::string& dir, std::string_view name, const std::string& target,
                     std::string_view content, std::optional<mode_t> mode) {
    std::string temp_path;
    const int fd = create_temporary(dir, name, temp_path);
    if (fd < 0) return errno;
    int err = mode && ::fchmod(fd, *mode) != 0 ? errno : 0;
    if (err == 0) err = write_all(fd, content);
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err == 0 && ::rename(temp_path.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp_path.c_str());
        return err;
    }
    // The rename is durable only once the directory is on disk.
    return sync_directory(dir);
}

/// The same for a link: created under a temporary name, renamed over `target`.
int link_and_rename(const std::string& dir, std::string_view name, const std::string& target,
                    const std::string& points_to) {
    for (int attempt = 0;; ++attempt) {
        const std::string temp_path = fmt::format("{}/.{}.{}.{}", dir, name, ::getpid(), attempt);
        if (::symlink(points_to.c_str(), temp_path.c_str()) != 0) {
            if (errno == EEXIST && attempt < 99) continue;
            return errno;
        }
        if (::rename(temp_path.c_str(), target.c_str()) != 0) {
            const int err = errno;
            ::unlink(temp_path.c_str());
            return err;
        }
        return sync_directory(dir);
    }
}

}  // namespace

std::string directory_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

CommandResult replace_file(std::string_view path, std::string_view content,
                           std::optional<mode_t> mode) {
    const std::string target(path);
    const std::string context = fmt::format("write {}", path);
    const auto [dir, name] = split(path);

    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            return CommandError::plain(
                fmt::format("refusing to replace {}: it is {}", path, kind_of(st.st_mode)));
        }
    } else if (errno != ENOENT) {
        return CommandError::wrap_os(context, errno);
    }
    if (const int err = write_and_rename(dir, name, target, content, mode); err != 0) {
        return CommandError::wrap_os(context, err);
    }
    return {};
}

void remove_leftovers(std::string_view path) {
    const auto [dir, name] = split(path);
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) return;
    // The names create_temporary gives: ".<name>.<pid>.<attempt>".
    const std::string prefix = fmt::format(".{}.", name);
    auto is_number = [](std::string_view s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    while (const dirent* e = ::readdir(listing)) {
        std::string_view entry(e->d_name);
        if (!entry.starts_with(prefix)) continue;
        entry.remove_prefix(prefix.size());
        const std::size_t dot = entry.find('.');
        if (dot == std::string_view::npos || !is_number(entry.substr(0, dot)) ||
            !is_number(entry.substr(dot + 1))) {
            continue;
        }
        ::unlinkat(::dirfd(listing), e->d_name, 0);
    }
    ::closedir(listing);
}

CommandResult replace_link(std::string_view path, std::string_view points_to) {
    const std::string target(path);
    const std::string context = fmt::format("write {}", path);
    const auto [dir, name] = split(path);

    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            return CommandError::plain(
                fmt::format("refusing to replace {}: it is {}", path,
                            S_ISREG(st.st_mode) ? "a regular file" : kind_of(st.st_mode)));
        }
        std::string now(PATH_MAX, '\0');
        const ssize_t n = ::readlink(target.c_str(), now.data(), now.size());
        if (n < 0) return CommandError::wrap_os(context, errno);
        now.resize(static_cast<std::size_t>(n));
        if (now == points_to) return {};
        return CommandError::plain(
            fmt::format("refusing to replace {}: it is a symbolic link to {}", path, now));
    } else if (errno != ENOENT) {
        return CommandError::wrap_os(context, errno);
    }
    if (const int err = link_and_rename(dir, name, target, std::string(points_to)); err != 0) {
        return CommandError::wrap_os(context, err);
    }
    return {};
}

}  // namespace orlix
