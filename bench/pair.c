/* Runs two or more commands in turn, many rounds, and reports for each its median wall time,
 * median CPU time (user + system) and median peak RSS, and for every command after the first
 * the median of its per-round ratios to the first. Alternating the commands round by round
 * exposes them to the same load, so the ratios hold on a busy machine where absolute times
 * do not.
 *
 * usage: pair [-n ROUNDS] [-w WARMUP] [-q] NAME=CMD [NAME=CMD]...
 *   CMD is split at blanks (no quoting); its output goes to /dev/null.
 *   -q: print one line per command, "name wall_ms cpu_ms rss_kb wall_ratio cpu_ratio rss_ratio".
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { MAX_CMDS = 8, MAX_ARGS = 32 };

struct command {
    const char* name;
    char* argv[MAX_ARGS + 1];
    double* wall;
    double* cpu;
    double* rss;
};

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static int run(const struct command* c, double* wall, double* cpu, double* rss) {
    const double start = now_ms();
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(c->argv[0], c->argv);
        _exit(127);
    }
    int status = 0;
    struct rusage use;
    if (wait4(pid, &status, 0, &use) < 0) return -1;
    *wall = now_ms() - start;
    *cpu = (double)(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
           (double)(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
    *rss = (double)use.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "pair: %s exited with status %d\n", c->name,
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        return -1;
    }
    return 0;
}

static int cmp(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

static double median(const double* v, int n) {
    double* s = malloc(sizeof *s * (size_t)n);
    memcpy(s, v, sizeof *s * (size_t)n);
    qsort(s, (size_t)n, sizeof *s, cmp);
    const double m = n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
    free(s);
    return m;
}

static double median_ratio(const double* a, const double* b, int n) {
    double* r = malloc(sizeof *r * (size_t)n);
    for (int i = 0; i < n; ++i) r[i] = a[i] / b[i];
    const double m = median(r, n);
    free(r);
    return m;
}

int main(int argc, char** argv) {
    int rounds = 200, warmup = 10, quiet = 0, opt;
    while ((opt = getopt(argc, argv, "+n:w:q")) != -1) {
        if (opt == 'n') rounds = atoi(optarg);
        else if (opt == 'w') warmup = atoi(optarg);
        else if (opt == 'q') quiet = 1;
        else return 2;
    }
    struct command cmds[MAX_CMDS];
    int n = 0;
    for (int i = optind; i < argc && n < MAX_CMDS; ++i, ++n) {
        char* eq = strchr(argv[i], '=');
        if (eq == NULL) return 2;
        *eq = '\0';
        cmds[n].name = argv[i];
        int k = 0;
        for (char* w = strtok(eq + 1, " "); w != NULL && k < MAX_ARGS; w = strtok(NULL, " ")) {
            cmds[n].argv[k++] = w;
        }
        cmds[n].argv[k] = NULL;
        cmds[n].wall = calloc((size_t)rounds, sizeof(double));
        cmds[n].cpu = calloc((size_t)rounds, sizeof(double));
        cmds[n].rss = calloc((size_t)rounds, sizeof(double));
    }
    if (n == 0 || rounds < 1) return 2;

    double w, c, r;
    for (int i = 0; i < warmup; ++i) {
        for (int j = 0; j < n; ++j) {
            if (run(&cmds[j], &w, &c, &r) != 0) return 1;
        }
    }
    for (int i = 0; i < rounds; ++i) {
        /* Alternate which command goes first, so neither always follows the other. */
        for (int k = 0; k < n; ++k) {
            const int j = i % 2 ? n - 1 - k : k;
            if (run(&cmds[j], &cmds[j].wall[i], &cmds[j].cpu[i], &cmds[j].rss[i]) != 0) return 1;
        }
    }

    if (!quiet) {
        printf("%-22s %10s %10s %10s %8s %8s %8s\n", "command", "wall ms", "cpu ms", "RSS KiB",
               "wall x", "cpu x", "RSS x");
    }
    for (int j = 0; j < n; ++j) {
        const double wr = median_ratio(cmds[j].wall, cmds[0].wall, rounds);
        const double cr = median_ratio(cmds[j].cpu, cmds[0].cpu, rounds);
        const double rr = median_ratio(cmds[j].rss, cmds[0].rss, rounds);
        printf(quiet ? "%s %.3f %.3f %.0f %.3f %.3f %.3f\n"
                     : "%-22s %10.3f %10.3f %10.0f %8.3f %8.3f %8.3f\n",
               cmds[j].name, median(cmds[j].wall, rounds), median(cmds[j].cpu, rounds),
               median(cmds[j].rss, rounds), wr, cr, rr);
    }
    return 0;
}
