// Downloads one 200 MB body from the loopback server, round after round, with
//   - curl -s -o (the yardstick),
//   - the download driver in auto mode, as the main program downloads (no MD5), started at
//     once and started by timer 101 after its 100 ms pause,
//   - wenlo fetch, which also computes and prints the body's MD5,
// and prints the median and best wall time of each, their ratios to curl and the peak
// resident memory of each process.
//
// usage: download_bench [MEGABYTES [ROUNDS]]
//        download_bench --serve [MEGABYTES]   prints the body's URL and serves it until
//                                             stdin closes, for profiling by hand

#include <QByteArray>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "bench/support/MachineLoad.h"
#include "bench/support/ProcessTiming.h"
#include "tests/http/LoopbackHttpServer.h"

namespace {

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

qint64 FileSize(const QByteArray& path) {
  struct stat info {};
  return ::stat(path.constData(), &info) == 0 ? qint64(info.st_size) : -1;
}

struct Row {
  Row(const char* rowName, std::vector<QByteArray> command, QByteArray output)
      : name(rowName), args(std::move(command)), out(std::move(output)) {}

  const char* name;
  std::vector<QByteArray> args;
  QByteArray out;
  std::vector<ProcessRun> runs;
  int failures = 0;

  double Median() const { return MedianSeconds(runs); }
  double Best() const { return BestSeconds(runs); }
  long PeakMb() const { return PeakKb(runs) / 1024; }
};

}  // namespace

int main(int argc, char** argv) {
  const bool serveOnly = argc > 1 && QByteArray(argv[1]) == "--serve";
  if (serveOnly) {
    --argc;
    ++argv;
  }
  const qint64 size = argc > 1 ? QByteArray(argv[1]).toLongLong() * 1000 * 1000 : 200LL * 1000 * 1000;
  const int rounds = std::max(1, argc > 2 ? QByteArray(argv[2]).toInt() : 9);
  for (const char* name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"}) unsetenv(name);
  int stopServer = -1;
  const quint16 port = StartServerProcess(size, stopServer);
  if (port == 0) {
    std::fprintf(stderr, "cannot start the loopback server\n");
    return 1;
  }
  const QByteArray url = "http://127.0.0.1:" + QByteArray::number(port) + "/body.bin";
  if (serveOnly) {
    std::printf("%s\n", url.constData());
    std::fflush(stdout);
    char byte;
    while (read(0, &byte, 1) > 0) {
    }
    close(stopServer);
    wait(nullptr);
    return 0;
  }
  PrintMachineLoad("before");
  QTemporaryDir folder;
  const auto out = [&](const char* name) { return (folder.path() + '/' + name).toUtf8(); };

  std::vector<Row> rows = {
      {"curl -s -o", {"curl", "-s", "-o", out("curl.bin"), url}, out("curl.bin")},
      {"driver, auto mode", {DOWNLOAD_AUTO_PROGRAM, url, out("auto.bin")}, out("auto.bin")},
      {"  + timer 101 pause",
       {DOWNLOAD_AUTO_PROGRAM, url, out("paused.bin"), "--start-pause"},
       out("paused.bin")},
      {"wenlo fetch (+ MD5)", {WENLO_PROGRAM, "fetch", url, out("fetch.bin")}, out("fetch.bin")},
  };
  for (int round = 0; round < rounds; ++round) {
    // A different program goes first in each round, so that none always follows the same one.
    for (size_t i = 0; i < rows.size(); ++i) {
      Row& row = rows[(i + size_t(round)) % rows.size()];
      const ProcessRun run = Measure(row.args);
      if (run.exitCode != 0 || FileSize(row.out) != size) ++row.failures;
      row.runs.push_back(run);
      unlink(row.out.constData());
    }
  }
  close(stopServer);
  wait(nullptr);

  const Row& curl = rows.front();
  std::printf("download of %.0f MB over loopback, %d rounds; wall time of the whole process\n",
              double(size) / 1e6, rounds);
  std::printf("  %-22s %9s %9s %14s %11s %7s\n", "", "median", "best", "ratio med/best", "peak memory",
              "failed");
  bool ok = true;
  for (const Row& row : rows) {
    std::printf("  %-22s %7.3f s %7.3f s %6.2f / %5.2f %8ld MB %7d\n", row.name, row.Median(), row.Best(),
                row.Median() / curl.Median(), row.Best() / curl.Best(), row.PeakMb(), row.failures);
    ok = ok && row.failures == 0;
  }
  std::printf("goal: driver, auto mode <= 1.25 x curl -s -o\nevery run, in the order run (s):\n");
  for (const Row& row : rows) {
    std::printf("  %-22s", row.name);
    for (const ProcessRun& run : row.runs) std::printf(" %.3f", run.seconds);
    std::printf("\n");
  }
  PrintMachineLoad("after");
  return ok ? 0 : 1;
}
