#include "streams.hpp"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orlix::streams {

void occupy_closed_standard_descriptors() {
    // Read-only where the program writes, write-only where it reads.
    constexpr int MODES[] = {O_WRONLY, O_RDONLY, O_RDONLY};
    for (int fd = 0; fd < 3; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is this one: the lower ones are open by now. The system
        // call itself, not open(): a library preloaded into the process (umockdev's, in the
        // tests) may open a descriptor of its own on the first open() it sees, which would
        // take this very number. Should it fail, there is nothing better to do than go on.
        const int opened = static_cast<int>(
            syscall(SYS_openat, AT_FDCWD, "/dev/null", MODES[fd] | O_NOCTTY));
        if (opened != fd && opened >= 0) close(opened);
    }
}

namespace {
/// Error number of the first failed flush of standard output.
int g_flush_error = 0;
}  // namespace

void flush_stdout() {
    if (std::fflush(stdout) != 0 && g_flush_error == 0) g_flush_error = errno;
}

int finish(int status, int write_error) {
    flush_stdout();
    const bool out_failed = g_flush_error != 0 || std::ferror(stdout) != 0;
    if (write_error == 0) write_error = g_flush_error != 0 ? g_flush_error : EIO;
    if (out_failed) {
        std::fprintf(stderr, "Error: cannot write to standard output: %s\n",
                     std::strerror(write_error));
    }
    const bool err_failed = std::fflush(stderr) != 0 || std::ferror(stderr) != 0;
    if ((out_failed || err_failed) && status == 0) status = 1;
    return status;
}

}  // namespace orlix::streams
