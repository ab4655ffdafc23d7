// Runs one measured program and reports its wall time, peak memory and exit status on
// descriptor 3: "SECONDS PEAK_KIB STATUS\n".
//
//   bench_child_timer PROGRAM [ARGS...]
//
// Linux records, when a process replaces its image, the peak of the image it leaves
// as its own peak. A child started straight from a benchmark leaves a copy of the
// benchmark (posix_spawn even leaves the benchmark's own image), so its peak is never
// below the benchmark's. Started from this small static program instead, the measured
// child's peak is its own (at least this program's, about half a MiB).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace {

constexpr int kReportFd = 3;

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || fcntl(kReportFd, F_SETFD, FD_CLOEXEC) != 0) {
    return 127;
  }
  const double start = Now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
    return 127;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    return 127;
  }
  const double seconds = Now() - start;
  char report[96];
  const int size = std::snprintf(report, sizeof(report), "%.6f %ld %d\n", seconds, usage.ru_maxrss,
                                 WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return size > 0 && write(kReportFd, report, size_t(size)) == size ? 0 : 127;
}
