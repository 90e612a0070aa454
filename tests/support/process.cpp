/*
 * Starts a program with pipes on its standard streams and gathers its output until both output
 * pipes close or the deadline passes. One poll loop feeds the input and drains both outputs, so a
 * full pipe on one stream does not stall the others. usable_strace() uses the same run() to try
 * out a trace, and keeps the answer for the life of the process.
 */
#include "process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace orlix::test {

namespace {

// The pointers borrow from v, which must outlive them; execve needs the closing null.
std::vector<char*> c_strings(const std::vector<std::string>& v) {
    std::vector<char*> out;
    for (const auto& s : v) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

}  // namespace

std::vector<std::string> base_environment() {
    std::vector<std::string> env;
    for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
    }
    return env;
}

const std::optional<std::string>& usable_strace() {
    static const std::optional<std::string> path = []() -> std::optional<std::string> {
        for (const char* candidate : {"/usr/bin/strace", "/bin/strace"}) {
            if (::access(candidate, X_OK) != 0) continue;
            // An executable strace may still be refused ptrace, so a trivial traced run decides.
            const Completed c = run({{candidate, "-o", "/dev/null", "/bin/true"}, {}, {}, 30});
            if (c.status == 0) return candidate;
        }
        return std::nullopt;
    }();
    return path;
}

Completed run(const Invocation& inv) {
    int in[2], out[2], err[2];
    // Close-on-exec keeps the parent's pipe ends out of the program; holding the write end of its
    // own input, it would never see end of file.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) {
        throw std::runtime_error("pipe failed");
    }
    auto argv = c_strings(inv.argv);
    auto envp = c_strings(inv.env);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // A group of its own lets the timeout kill reach grandchildren too.
        setpgid(0, 0);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        execve(argv[0], argv.data(), envp.data());
        const char msg[] = "test harness: exec failed\n";
        (void)!write(2, msg, sizeof msg - 1);
        _exit(127);
    }
    close(in[0]);
    // While the parent held these write ends, its reads would never reach end of file.
    close(out[1]);
    close(err[1]);

    // A child that exits with input unread then causes a write error instead of ending the test
    // process.
    signal(SIGPIPE, SIG_IGN);
    std::size_t written = 0;
    int in_fd = in[1];
    if (inv.input.empty()) {
        close(in_fd);
        in_fd = -1;
    } else {
        fcntl(in_fd, F_SETFL, O_NONBLOCK);
    }

    Completed result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(inv.timeout_seconds);
    bool out_open = true, err_open = true, killed = false;
    char buf[65536];
    while (out_open || err_open) {
        pollfd fds[3];
        nfds_t n = 0;
        if (out_open) fds[n++] = {out[0], POLLIN, 0};
        if (err_open) fds[n++] = {err[0], POLLIN, 0};
        if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            kill(-pid, SIGKILL);
            // Covers a child that has not yet reached setpgid.
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        // An interrupted or timed-out poll goes round again, and the time left is worked out anew.
        if (poll(fds, n, static_cast<int>(left)) < 0) continue;
        for (nfds_t i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in_fd) {
                ssize_t w = write(in_fd, inv.input.data() + written, inv.input.size() - written);
                if (w > 0) written += static_cast<std::size_t>(w);
                if (w < 0 || written == inv.input.size()) {
                    close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            ssize_t r = read(fds[i].fd, buf, sizeof buf);
            if (r > 0) {
                (fds[i].fd == out[0] ? result.out : result.err).append(buf, static_cast<std::size_t>(r));
            } else {
                (fds[i].fd == out[0] ? out_open : err_open) = false;
            }
        }
    }
    if (in_fd >= 0) close(in_fd);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (killed) {
        result.status = 128 + SIGKILL;
    } else if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // SIGSEGV, signal 11 on Linux, gives 139.
        result.status = 128 + WTERMSIG(status);
    }
    return result;
}

}  // namespace orlix::test
