// Builds an archive of 2,000 deflated files (about 200 MB unpacked) in 20 folders, then
// extracts it with `wenlo zip extract` and with `unzip -q` into fresh folders, alternating,
// and prints the best wall time of each and their ratio.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/support/MachineLoad.h"
#include "bench/support/ProcessTiming.h"

namespace {

// Half text, half noise: compresses about as well as a typical installer package.
QByteArray FileBody(int index, int size) {
  QByteArray body;
  body.reserve(size);
  // Seeding from the index makes each file's noise different, yet every build produces the same
  // bytes.
  quint32 state = quint32(index) * 2654435761u + 1;
  while (body.size() < size) {
    body +=
        "setup data line " + QByteArray::number(body.size()) + " of item " + QByteArray::number(index) + '\n';
    // Each pass appends one text line and then 48 bytes taken from the high byte of a linear
    // congruential step.
    for (int i = 0; i < 48; ++i) {
      state = state * 1103515245u + 12345u;
      body += char(state >> 24);
    }
  }
  // The last pass can overshoot; truncating gives exactly SIZE bytes, so a body that reached 130
  // bytes for size 100 keeps its first 100.
  body.truncate(size);
  return body;
}

bool WriteArchive(const QString& path, int files, int fileSize) {
  zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  bool ok = true;
  for (int i = 0; i < files && ok; ++i) {
    // i % 20 spreads the files over 20 folders: file 45 becomes pkg/folder5/file45.bin.
    const QByteArray name =
        "pkg/folder" + QByteArray::number(i % 20) + "/file" + QByteArray::number(i) + ".bin";
    const QByteArray body = FileBody(i, fileSize);
    zip_fileinfo info{};
    info.dosDate = 0x58B16A2F;
    info.external_fa = 0100644u << 16;
    // Negative window bits write raw deflate data, as zip entries hold it; the && chain and the
    // loop condition stop at the first failing step.
    ok = zipOpenNewFileInZip4(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                              nullptr, 0, 0x0314, 0) == ZIP_OK &&
         zipWriteInFileInZip(zip, body.constData(), unsigned(body.size())) == ZIP_OK &&
         zipCloseFileInZip(zip) == ZIP_OK;
  }
  // zipClose runs even after a failed entry, so the handle is released; the result is true only
  // when every entry and the close succeeded.
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace

int main(int argc, char** argv) {
  // The defaults give 2,000 files of 100,000 bytes, 200 MB unpacked, over 3 rounds.
  const int files = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
  const int fileSize = argc > 2 ? QByteArray(argv[2]).toInt() : 100000;
  const int rounds = argc > 3 ? QByteArray(argv[3]).toInt() : 3;
  PrintMachineLoad("before");
  QTemporaryDir folder;
  const QString archive = folder.path() + "/package.zip";
  std::printf("building %d files of %d bytes...\n", files, fileSize);
  if (!WriteArchive(archive, files, fileSize)) {
    std::fprintf(stderr, "cannot write the archive\n");
    return 1;
  }
  std::vector<ProcessRun> wenlo;
  std::vector<ProcessRun> unzip;
  // The two tools alternate within each round, so changes in machine load over the run reach both
  // of them.
  for (int round = 0; round < rounds; ++round) {
    const QString ours = folder.path() + "/wenlo" + QString::number(round);
    const QString theirs = folder.path() + "/unzip" + QString::number(round);
    // Each round uses new folder names, so neither tool finds files left from an earlier
    // extraction.
    wenlo.push_back(Measure({WENLO_PROGRAM, "zip", "extract", archive.toUtf8(), ours.toUtf8()}));
    unzip.push_back(Measure({"unzip", "-q", archive.toUtf8(), "-d", theirs.toUtf8()}));
    // Removing both folders after each round keeps at most one round's output on disk.
    QDir(ours).removeRecursively();
    QDir(theirs).removeRecursively();
  }
  // Picks the run with the smallest wall time; the peak and the exit code printed come from that
  // same run, not from the highest peak.
  const auto best = [](const std::vector<ProcessRun>& runs) {
    return *std::min_element(runs.begin(), runs.end(),
                             [](const ProcessRun& a, const ProcessRun& b) { return a.seconds < b.seconds; });
  };
  const ProcessRun w = best(wenlo);
  const ProcessRun u = best(unzip);
  std::printf("extracting %d files, %.0f MB unpacked, %.0f MB packed, best of %d rounds\n", files,
              double(files) * fileSize / 1e6, double(QFileInfo(archive).size()) / 1e6, rounds);
  std::printf("  wenlo zip extract : %7.3f s  peak %6ld KiB  (exit %d)\n", w.seconds, w.peakKb, w.exitCode);
  std::printf("  unzip -q          : %7.3f s  peak %6ld KiB  (exit %d)\n", u.seconds, u.peakKb, u.exitCode);
  // Below 1 means wenlo was faster: 1.2 s against 2.4 s prints 0.50.
  std::printf("  ratio             : %7.2f (goal <= 0.6)\n", w.seconds / u.seconds);
  PrintMachineLoad("after");
  // Only the exit codes of the two best runs decide the status.
  return w.exitCode == 0 && u.exitCode == 0 ? 0 : 1;
}
