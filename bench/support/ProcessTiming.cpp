/*
 * Runs a program through the child timer named by BENCH_CHILD_TIMER and collects the wall time,
 * peak memory and exit code that the timer reports on descriptor 3, optionally capturing the
 * program's standard output through a pipe. Measure wires its pipes into the spawn, closes its own
 * write ends, drains both pipes and only then waits. The other helpers reduce many runs to a
 * median, a best and a peak.
 */
#include "bench/support/ProcessTiming.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace {

// Returns only at end of file or on an error, so every writer must have closed its end, including
// this process.
QByteArray ReadToEnd(int fd) {
  QByteArray text;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof(buffer))) > 0;) {
    text.append(buffer, qsizetype(got));
  }
  return text;
}

}  // namespace

ProcessRun Measure(const std::vector<QByteArray>& args, QByteArray* output) {
  // The child is started and measured by a small program of its own (see ChildTimer.cpp),
  // which reports on descriptor 3. A program named through /proc/self would name the
  // timer there: it is resolved here.
  std::vector<QByteArray> named = args;
  if (!named.empty() && named[0].startsWith("/proc/self/")) {
    named[0] = QFile::encodeName(QFileInfo(QFile::decodeName(named[0])).canonicalFilePath());
  }
  std::vector<char*> argv{const_cast<char*>(BENCH_CHILD_TIMER)};
  for (const QByteArray& arg : named) argv.push_back(const_cast<char*>(arg.constData()));
  argv.push_back(nullptr);
  ProcessRun run;
  int outFds[2] = {-1, -1};
  int reportFds[2] = {-1, -1};
  // O_CLOEXEC keeps these ends out of the timer except as the copies the dup2 actions make; the
  // timer marks descriptor 3 close-on-exec again before it starts the measured program.
  if (pipe2(reportFds, O_CLOEXEC) != 0) {
    return run;
  }
  if (output != nullptr && pipe2(outFds, O_CLOEXEC) != 0) {
    close(reportFds[0]);
    close(reportFds[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, outFds[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, reportFds[1], 3);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Without this close the read below would never see end of file, because this process would
  // still hold a writer.
  close(reportFds[1]);
  if (output != nullptr) {
    close(outFds[1]);
    // Read to the end before waiting, so that a child with much to say never blocks.
    output->append(ReadToEnd(outFds[0]));
    close(outFds[0]);
  }
  const QByteArray report = ReadToEnd(reportFds[0]);
  close(reportFds[0]);
  // Checked only after the pipes are closed, so a failed spawn returns without leaving descriptors
  // open.
  if (spawned != 0) {
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  double seconds = 0;
  long peakKb = 0;
  int exitCode = -1;
  // The timer exits 0 only after writing its report, so any other status leaves the run at its
  // defaults, with exitCode -1.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
      std::sscanf(report.constData(), "%lf %ld %d", &seconds, &peakKb, &exitCode) == 3) {
    run.seconds = seconds;
    run.peakKb = peakKb;
    run.exitCode = exitCode;
  }
  return run;
}

double MedianSeconds(const std::vector<ProcessRun>& runs) {
  std::vector<double> times;
  for (const ProcessRun& run : runs) {
    times.push_back(run.seconds);
  }
  std::sort(times.begin(), times.end());
  const size_t n = times.size();
  // An even count averages the two middle values: times 1, 2, 4 and 9 give (2 + 4) / 2 = 3.
  return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

double BestSeconds(const std::vector<ProcessRun>& runs) {
  double best = runs.front().seconds;
  for (const ProcessRun& run : runs) {
    best = std::min(best, run.seconds);
  }
  return best;
}

long PeakKb(const std::vector<ProcessRun>& runs) {
  long peak = 0;
  for (const ProcessRun& run : runs) {
    peak = std::max(peak, run.peakKb);
  }
  return peak;
}
