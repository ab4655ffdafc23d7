// Digests one file of pseudo-random bytes (200 MB unless told), round after round, with
//   - openssl dgst -sha256 (the yardstick for) wenlo sha256, the check every package passes,
//   - md5sum (the yardstick for) wenlo md5,
// each pair's order changing from round to round, and prints the median and best wall time
// of each, the ratio to its yardstick and the peak resident memory of each process. The file
// is read once before the first round, so that every program reads it from the page cache.
//
// usage: digest_bench [MEGABYTES [ROUNDS]]

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "bench/support/ProcessTiming.h"

namespace {

// Written in pieces, so that this process (whose memory a child must not inherit) stays small.
bool WriteBody(const QString& path, qint64 size) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    return false;
  }
  QByteArray piece(1 << 20, Qt::Uninitialized);
  quint32 state = 12345;
  for (qint64 done = 0; done < size;) {
    for (char& c : piece) {
      state = state * 1103515245u + 12345u;
      c = char(state >> 24);
    }
    const qint64 take = std::min<qint64>(piece.size(), size - done);
    if (file.write(piece.constData(), take) != take) {
      return false;
    }
    done += take;
  }
  return file.flush();
}

// The machine's load averages over 1, 5 and 15 minutes, printed beside the figures, since other
// work on the machine moves them.
void PrintLoad(const char* when) {
  QFile loadavg(QStringLiteral("/proc/loadavg"));
  const QList<QByteArray> words =
      loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().simplified().split(' ') : QList<QByteArray>();
  std::printf("load (1, 5, 15 min) %s: %s\n", when,
              words.size() >= 3 ? (words[0] + ' ' + words[1] + ' ' + words[2]).constData() : "unknown");
}

struct Row {
  Row(const char* rowName, std::vector<QByteArray> command) : name(rowName), args(std::move(command)) {}

  const char* name;
  std::vector<QByteArray> args;
  std::vector<ProcessRun> runs;
  QByteArray firstLine;  // the first word of the last run's output: the digest
  int failures = 0;

  double Median() const { return MedianSeconds(runs); }
  double Best() const { return BestSeconds(runs); }
  double PeakMb() const { return double(PeakKb(runs)) / 1024; }
};

}  // namespace

int main(int argc, char** argv) {
  const qint64 size = argc > 1 ? QByteArray(argv[1]).toLongLong() * 1000 * 1000 : 200LL * 1000 * 1000;
  const int rounds = std::max(1, argc > 2 ? QByteArray(argv[2]).toInt() : 9);
  QTemporaryDir folder;
  const QString path = folder.path() + QStringLiteral("/package.bin");
  if (!folder.isValid() || !WriteBody(path, size)) {
    std::fprintf(stderr, "cannot write the file to digest\n");
    return 1;
  }
  const QByteArray file = QFile::encodeName(path);
  PrintLoad("before");

  // Pairs: a yardstick and the program measured against it.
  std::vector<Row> rows = {
      {"openssl dgst -sha256", {"openssl", "dgst", "-sha256", "-r", file}},
      {"wenlo sha256", {WENLO_PROGRAM, "sha256", file}},
      {"md5sum", {"md5sum", file}},
      {"wenlo md5", {WENLO_PROGRAM, "md5", file}},
  };
  Measure({"cat", file});  // into the page cache
  for (int round = 0; round < rounds; ++round) {
    for (size_t pair = 0; pair < rows.size(); pair += 2) {
      // Which of the two goes first changes from round to round.
      for (size_t k = 0; k < 2; ++k) {
        Row& row = rows[pair + (k + size_t(round)) % 2];
        QByteArray output;
        const ProcessRun run = Measure(row.args, &output);
        if (run.exitCode != 0) ++row.failures;
        row.firstLine = output.simplified().split(' ').value(0);
        row.runs.push_back(run);
      }
    }
  }

  std::printf("digest of a %.0f MB file from the page cache, %d rounds; wall time of the whole process\n",
              double(size) / 1e6, rounds);
  std::printf("  %-22s %9s %9s %14s %11s %7s\n", "", "median", "best", "ratio med/best", "peak memory",
              "failed");
  bool ok = true;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const Row& yardstick = rows[i - i % 2];
    std::printf("  %-22s %7.3f s %7.3f s %6.2f / %5.2f %8.1f MB %7d\n", row.name, row.Median(), row.Best(),
                row.Median() / yardstick.Median(), row.Best() / yardstick.Best(), row.PeakMb(), row.failures);
    ok = ok && row.failures == 0;
  }
  // The same digest from both, or the times compare different work.
  for (size_t pair = 0; pair < rows.size(); pair += 2) {
    if (rows[pair].firstLine != rows[pair + 1].firstLine) {
      std::printf("DIGESTS DIFFER: %s gave %s, %s gave %s\n", rows[pair].name,
                  rows[pair].firstLine.constData(), rows[pair + 1].name,
                  rows[pair + 1].firstLine.constData());
      ok = false;
    }
  }
  std::printf("goals: wenlo sha256 <= 1.2 x openssl dgst -sha256; wenlo md5 <= 1.1 x md5sum, peak < 32 MB\n");
  std::printf("every run, in the order run (s):\n");
  for (const Row& row : rows) {
    std::printf("  %-22s", row.name);
    for (const ProcessRun& run : row.runs) std::printf(" %.3f", run.seconds);
    std::printf("\n");
  }
  PrintLoad("after");
  return ok ? 0 : 1;
}
