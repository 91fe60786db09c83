// word2_bench_run: runs a program RUNS times as a child process and prints the
// median wall-clock time, the median processor time (user and system) in
// seconds, the largest peak resident set (ru_maxrss of the child, KiB) and the
// child's exit status (the first non-zero one, else 0). Processor time is the
// steadier of the two on a machine that runs other work. The first run's standard output and error go to
// CAPTURE, the later runs' to /dev/null.
//
//   word2_bench_run RUNS CAPTURE PROGRAM [ARGS...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double Now() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Runs the program once; returns its wait status, with its time and peak memory.
int RunOnce(char **program, const char *capture, double *seconds, double *cpu, long *maxRssKib) {
    double start = Now();
    pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (child == 0) {
        int out = open(capture, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
            close(out);
        }
        execv(program[0], program);
        std::perror(program[0]);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    *seconds = Now() - start;
    *cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
    *maxRssKib = usage.ru_maxrss;
    return status;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: word2_bench_run RUNS CAPTURE PROGRAM [ARGS...]\n");
        return 2;
    }
    int runs = std::max(1, std::atoi(argv[1]));
    std::vector<double> times, cpus;
    long peak = 0;
    int failure = 0;
    for (int i = 0; i < runs; ++i) {
        double seconds = 0, cpu = 0;
        long rss = 0;
        int status = RunOnce(argv + 3, i == 0 ? argv[2] : "/dev/null", &seconds, &cpu, &rss);
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (code != 0 && failure == 0) failure = code;
        times.push_back(seconds);
        cpus.push_back(cpu);
        peak = std::max(peak, rss);
    }
    std::printf("%.6f %.6f %ld %d\n", Median(times), Median(cpus), peak, failure);
    return 0;
}
