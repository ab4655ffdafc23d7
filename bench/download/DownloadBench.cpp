// Downloads one 200 MB body from the loopback server with `wenlo fetch` and with
// `curl -s -o`, alternating, and prints the best wall time of each, their ratio and the
// peak resident memory of the wenlo process.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "LoopbackHttpServer.h"

extern char** environ;

namespace {

struct Run {
  double seconds = 0;
  long peakKb = 0;
  int exitCode = -1;
};

// Starts ARGS without a shell, with its output thrown away, and measures it.
Run Measure(const std::vector<QByteArray>& args) {
  std::vector<char*> argv;
  for (const QByteArray& arg : args) argv.push_back(const_cast<char*>(arg.constData()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  Run run;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    return run;
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKb = usage.ru_maxrss;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

QByteArray Body(qint64 size) {
  QByteArray body(size, Qt::Uninitialized);
  quint32 state = 12345;
  for (qint64 i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    body[i] = char(state >> 24);
  }
  return body;
}

// Serves the body from a child process, so that the measured programs, started from this
// small process, do not inherit a large peak memory. Returns the port, or 0.
quint16 StartServerProcess(qint64 size, int& stopPipe) {
  int portPipe[2];
  int stop[2];
  if (pipe(portPipe) != 0 || pipe(stop) != 0) {
    return 0;
  }
  if (fork() == 0) {
    close(portPipe[0]);
    close(stop[1]);
    LoopbackHttpServer server;
    if (!server.Start()) _exit(1);
    server.SetReply("/body.bin", {200, {}, Body(size)});
    const quint16 port = server.Port();
    (void)!write(portPipe[1], &port, sizeof port);
    char byte;
    (void)!read(stop[0], &byte, 1);  // returns when the parent closes its end
    server.Stop();
    _exit(0);
  }
  close(portPipe[1]);
  close(stop[0]);
  quint16 port = 0;
  if (read(portPipe[0], &port, sizeof port) != sizeof port) port = 0;
  close(portPipe[0]);
  stopPipe = stop[1];
  return port;
}

}  // namespace

int main(int argc, char** argv) {
  const qint64 size = argc > 1 ? QByteArray(argv[1]).toLongLong() * 1000 * 1000 : 200LL * 1000 * 1000;
  const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
  for (const char* name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"}) unsetenv(name);
  int stopServer = -1;
  const quint16 port = StartServerProcess(size, stopServer);
  if (port == 0) {
    std::fprintf(stderr, "cannot start the loopback server\n");
    return 1;
  }
  const QByteArray url = "http://127.0.0.1:" + QByteArray::number(port) + "/body.bin";
  QTemporaryDir folder;
  const QByteArray ours = (folder.path() + "/wenlo.bin").toUtf8();
  const QByteArray theirs = (folder.path() + "/curl.bin").toUtf8();

  std::vector<Run> wenlo;
  std::vector<Run> curl;
  std::vector<Run> curlSynced;
  for (int round = 0; round < rounds; ++round) {
    wenlo.push_back(Measure({WENLO_PROGRAM, "fetch", url, ours}));
    curl.push_back(Measure({"curl", "-s", "-o", theirs, url}));
    unlink(theirs.constData());
    // The same download followed by a flush to disk, which wenlo's atomic replace includes.
    Run synced = Measure({"curl", "-s", "-o", theirs, url});
    synced.seconds += Measure({"sync", theirs}).seconds;
    curlSynced.push_back(synced);
    unlink(ours.constData());
    unlink(theirs.constData());
  }
  const auto best = [](const std::vector<Run>& runs) {
    return *std::min_element(runs.begin(), runs.end(),
                             [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
  };
  const Run w = best(wenlo);
  const Run c = best(curl);
  const Run cs = best(curlSynced);
  long peak = 0;
  for (const Run& run : wenlo) peak = std::max(peak, run.peakKb);
  std::printf("download of %.0f MB over loopback, best of %d rounds\n", double(size) / 1e6, rounds);
  std::printf("  wenlo fetch : %7.3f s  (exit %d, peak memory %ld MB)\n", w.seconds, w.exitCode, peak / 1024);
  std::printf("  curl -s -o  : %7.3f s  (exit %d, peak memory %ld MB)\n", c.seconds, c.exitCode,
              c.peakKb / 1024);
  std::printf("  curl + sync : %7.3f s  (the file flushed to disk, as wenlo does)\n", cs.seconds);
  std::printf("  ratio       : %7.2f against curl (goal <= 1.25), %.2f against curl + sync\n",
              w.seconds / c.seconds, w.seconds / cs.seconds);
  close(stopServer);
  wait(nullptr);
  return w.exitCode == 0 && c.exitCode == 0 ? 0 : 1;
}
