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

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/support/MachineLoad.h"
#include "bench/support/ProcessTiming.h"

namespace {

// The line the programs write once their window has painted, in the logging category
// "tarvik.startup" that main() turns on.
constexpr char kFirstPaint[] = "tarvik.startup: first paint at ";

struct StartRun {
  double paintMs = -1;
  long peakKb = 0;
};

// The milliseconds since the epoch that a program's first-paint line in LOG gives
// ("tarvik.startup: first paint at N ms since the epoch"), or -1 before it came.
qint64 ReadFirstPaint(const QString& log) {
  QFile file(log);
  if (!file.open(QIODevice::ReadOnly)) {
    return -1;
  }
  const QByteArray text = file.readAll();
  const qsizetype at = text.indexOf(kFirstPaint);
  if (at < 0) {
    return -1;
  }
  const qsizetype from = at + qsizetype(std::strlen(kFirstPaint));
  bool ok = false;
  const qint64 value = text.mid(from, text.indexOf(' ', from) - from).toLongLong(&ok);
  return ok ? value : -1;
}

// Sends this process's standard error, which the measured programs inherit, to a file
// for as long as it lives: the programs report their first paint there.
class StandardErrorToFile {
 public:
  explicit StandardErrorToFile(const QString& path) : m_saved(::dup(STDERR_FILENO)) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      ::dup2(fd, STDERR_FILENO);
      ::close(fd);
    }
  }
  ~StandardErrorToFile() {
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
  }
  StandardErrorToFile(const StandardErrorToFile&) = delete;
  StandardErrorToFile& operator=(const StandardErrorToFile&) = delete;

 private:
  int m_saved;
};

// Starts ARGS, waits for its first-paint line, then (when CLOSE) asks the main window
// to close over the bus and waits for the process to end.
StartRun RunOnce(const std::vector<QByteArray>& args, bool close) {
  const QString log = QDir::temp().filePath("tarvik-startup.log");
  StartRun run;
  qint64 painted = -1;
  const qint64 started = QDateTime::currentMSecsSinceEpoch();
  ProcessRun process;
  {
    StandardErrorToFile toLog(log);
    std::thread watcher([&] {
      for (int i = 0; i < 60000 && painted < 0; ++i) {
        painted = ReadFirstPaint(log);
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
    process = Measure(args);
    watcher.join();
  }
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
  qputenv("QT_LOGGING_RULES", "tarvik.startup.info=true");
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
