// Start-up of the main program on the demo catalog: from process start to the first
// paint of its window (two catalog downloads over loopback, skin, fonts, catalog) and
// its peak memory, against a bare Qt program that opens an empty window of the same
// size. Run through run-startup-bench.sh, which provides the X server, the session
// bus and the demo site.
//
//   startup_bench MAIN_PROGRAM BARE_WINDOW [ROUNDS]
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/support/MachineLoad.h"
#include "bench/support/ProcessTiming.h"

namespace {

struct StartRun {
  double paintMs = -1;
  long peakKb = 0;
};

qint64 ReadMarker(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return -1;
  }
  bool ok = false;
  const qint64 value = file.readAll().trimmed().toLongLong(&ok);
  return ok ? value : -1;
}

// Starts ARGS, waits for the first-paint marker, then (when CLOSE) asks the main
// window to close over the bus and waits for the process to end.
StartRun RunOnce(const std::vector<QByteArray>& args, bool close) {
  const QString marker = QDir::temp().filePath("tarvik-startup-first-paint");
  QFile::remove(marker);
  qputenv("TARVIK_FIRST_PAINT_FILE", QFile::encodeName(marker));
  StartRun run;
  qint64 painted = -1;
  const qint64 started = QDateTime::currentMSecsSinceEpoch();
  std::thread watcher([&] {
    for (int i = 0; i < 60000 && painted < 0; ++i) {
      painted = ReadMarker(marker);
      if (painted < 0) {
        QThread::usleep(500);
      }
    }
    if (close) {
      QProcess::execute(
          "dbus-send",
          {"--session", "--type=method_call", "--dest=io.tarvik.Window.t54617276696b2057656e6c6f",
           "/io/tarvik/Window/t54617276696b2057656e6c6f", "io.tarvik.Window.Close"});
    }
  });
  const ProcessRun process = Measure(args);
  watcher.join();
  if (painted >= 0) {
    run.paintMs = double(painted - started);
  }
  run.peakKb = process.peakKb;
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_bench MAIN_PROGRAM BARE_WINDOW [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
  PrintMachineLoad("before");
  std::vector<double> mainMs, bareMs;
  long mainKb = 0, bareKb = 0;
  for (int i = 0; i < rounds; ++i) {
    const StartRun main = RunOnce({argv[1]}, true);
    const StartRun bare = RunOnce({argv[2], "880", "500"}, false);
    if (main.paintMs < 0 || bare.paintMs < 0) {
      std::fprintf(stderr, "startup_bench: a program did not paint (round %d)\n", i + 1);
      return 1;
    }
    mainMs.push_back(main.paintMs);
    bareMs.push_back(bare.paintMs);
    mainKb = std::max(mainKb, main.peakKb);
    bareKb = std::max(bareKb, bare.peakKb);
  }
  const double m = Median(mainMs), b = Median(bareMs);
  std::printf("start to first paint, median of %d rounds (best)\n", rounds);
  std::printf("  Tarvik Wenlo on the demo catalog  %7.1f ms (%.1f)  peak %6ld KiB\n", m,
              *std::min_element(mainMs.begin(), mainMs.end()), mainKb);
  std::printf("  bare window 880x500, same start   %7.1f ms (%.1f)  peak %6ld KiB\n", b,
              *std::min_element(bareMs.begin(), bareMs.end()), bareKb);
  std::printf("  ratio                             %7.2f x\n", b > 0 ? m / b : 0.0);
  PrintMachineLoad("after");
  return 0;
}
