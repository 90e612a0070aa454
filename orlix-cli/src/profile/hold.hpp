#pragma once
// The profile held by one writer (`save`, `--save`) from before it is read until it is written.

#include <sys/types.h>

#include <optional>
#include <string>

#include "profile/profile.hpp"

namespace orlix::profile {

/// The profile's file, checked for writing and locked: every writer takes the same lock before
/// it reads the file, so that no two writers lose each other's change. The lock is dropped when
/// this is destroyed.
class Hold {
  public:
    Hold(std::string target, std::optional<mode_t> mode, int lock)
        : target_(std::move(target)), mode_(mode), lock_(lock) {}
    Hold(Hold&& other) noexcept;
    Hold& operator=(Hold&&) = delete;
    Hold(const Hold&) = delete;
    ~Hold();

    /// The file that is written: the profile's path with its links followed. A link to a file
    /// that does not exist yet (dotfiles not yet populated) names the file to create.
    const std::string& target() const { return target_; }
    /// The permission bits of the file there, kept when it is replaced; none for a new file.
    std::optional<mode_t> mode() const { return mode_; }

  private:
    std::string target_;
    std::optional<mode_t> mode_;
    int lock_;
};

/// Takes the profile at `where` for writing: refuses a read-only file or directory, and as root
/// a profile of another user; creates the directories above it (0700) and locks the one that
/// holds it, waiting as long as for a busy mouse; then "the profile is busy".
hid::Result<Hold, CommandError> hold(const Location& where);

}  // namespace orlix::profile
