// The profile reader on any text: reading, the TOML library and the check of every entry. No
// input may reach undefined behaviour (the library has some for text outside ASCII), and a
// refusal is one line of bounded length with no control character of the file's in it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "profile/file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One file in memory for the whole run, read through its path as a profile is.
    static const int fd = ::memfd_create("profile", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ::ftruncate(fd, 0) != 0) __builtin_trap();
    if (size != 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) __builtin_trap();

    auto profile = orlix::profile::load({path, true});
    if (profile) return 0;
    const std::string& message = profile.error().message;
    if (message.size() > path.size() + 1200) __builtin_trap();
    for (char c : message) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) __builtin_trap();
    }
    return 0;
}
