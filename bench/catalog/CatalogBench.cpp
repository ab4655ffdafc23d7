// Times the device catalog reader on generated catalogs of 1,000, 10,000 and 100,000
// rows whose uninstall keys are all present in a registry store, and checks that the
// cost per row stays flat. For each size it prints:
//   - the parse alone (no installed-state lookup);
//   - the installed-state step alone, on a parsed list with the snapshot loaded;
//   - what the program does: the uninstall snapshot loaded from the store in one
//     read, then the catalog read with every record's installed state looked up in it;
//   - how long writing the uninstall keys as one batch took.
// Everything happens below a fresh temporary folder (HOME, XDG_*, TMPDIR and
// TARVIK_ROOT are pointed there), never on the machine's own folders.
//
// It also prints the heap memory the device list holds per row (the allocator's own
// count of bytes in use, before and after reading the catalog without installed state),
// the check of the catalog's signature (Ed25519 over the envelope, SHA-256 of the file)
// against the parse, and the wall time of `wenlo catalog sign` on the 100,000-row file.
//
// usage: catalog_bench
// Exit status 1 when 100,000 rows take more than 15 times the time of 10,000, when a
// row of the 100,000-row list holds more than 2 KB, when checking the signature adds more
// than 5 % to the parse, or when signing takes 1 s or more.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <ctime>
#include <functional>

#include "app/core/CatalogSignature.h"
#include "app/core/CatalogSignatureCheck.h"
#include "app/core/CatalogSignatureKeys.h"
#include "app/core/DeviceCatalog.h"
#include "app/core/InstallState.h"
#include "bench/support/MachineLoad.h"
#include "common/platform/RegistryStore.h"

namespace {

void Isolate(const QString& root) {
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_DESKTOP_DIR",
                           "TMPDIR", "TARVIK_ROOT"}) {
    const QString path = root + '/' + QLatin1String(name);
    QDir().mkpath(path);
    qputenv(name, QFile::encodeName(path));
  }
}

QString RegKey(int i) { return QStringLiteral("DeviceKey%1").arg(i); }

QByteArray Row(int i) {
  return QStringLiteral(
             "Device %1,2516,%2,0,Mouse,%3,1.%1,dl.example/sw/%1.zip,fw %1,dl.example/fw/%1.zip,"
             "flash,dl.example/s/%1.png,dl.example/b/%1.png,setup/install,setup/update,bin/App -tray,"
             "Vendor\\Tool %1,Device %1.desktop\r\n")
      .arg(i)
      .arg(i + 1, 0, 16)
      .arg(RegKey(i))
      .toLatin1();
}

QString WriteCatalog(const QString& folder, int rows) {
  const QString path = folder + QStringLiteral("/catalog-%1.csv").arg(rows);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    return {};
  }
  for (int i = 0; i < rows; ++i) {
    file.write(Row(i));
  }
  return path;
}

// The values an installer leaves in a device software's uninstall key, for every row.
platform::RegBatch UninstallKeys(int rows) {
  platform::RegBatch batch;
  for (int i = 0; i < rows; ++i) {
    const QString key = QString::fromUtf16(kUninstallKey) + '\\' + RegKey(i);
    const QString location = QStringLiteral("/opt/device%1/").arg(i);
    batch.SetString(key, QStringLiteral("DisplayName"), QStringLiteral("Device %1 software").arg(i));
    batch.SetString(key, QStringLiteral("DisplayVersion"), QStringLiteral("1.%1").arg(i));
    batch.SetString(key, QStringLiteral("Publisher"), QStringLiteral("Tarvik"));
    batch.SetString(key, QStringLiteral("InstallLocation"), location);
    batch.SetString(key, QStringLiteral("UninstallString"), location + QStringLiteral("uninstall --quiet"));
    batch.SetDword(key, QStringLiteral("EstimatedSize"), quint32(1000 + i));
  }
  return batch;
}

// The machine is shared, so each figure is the best of a few runs, counted in CPU
// time of this thread (user and system, page faults included) rather than wall time.
constexpr int kRuns = 3;

double CpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double BestOf(const std::function<double()>& run) {
  double best = run();
  for (int i = 1; i < kRuns; ++i) {
    best = std::min(best, run());
  }
  return best;
}

struct Timing {
  double msWrite = 0;      // the uninstall keys written as one batch
  double msParse = 0;      // the catalog alone
  double msSnapshot = 0;   // the snapshot alone
  double msInstalled = 0;  // snapshot, then the catalog with its installed state
  double msRefresh = 0;    // the installed-state step alone, on a parsed list and a loaded snapshot
  int installed = 0;
  qint64 storeBytes = 0;
  double bytesPerRow = 0;  // heap held by the device list
  double msVerify = 0;     // the catalog's signature checked
  double msSign = 0;       // wall time of `wenlo catalog sign`, a process of its own
  bool ok = true;
};

// Bytes of heap in use, small blocks and mapped ones alike.
double HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks) + double(info.hblkhd);
}

// The signature of the file at PATH by KEY, as the maker's tool writes it.
QByteArray SignatureOf(const QString& path, const CatalogSigningKey& key) {
  QFile file(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
    return {};
  }
  CatalogSignature s;
  s.fileName = QFileInfo(path).fileName();
  s.size = file.size();
  s.sha256 = hash.result();
  s.serial = 1;
  s.signedAt = QDateTime::currentSecsSinceEpoch();
  s.expiresAt = s.signedAt + 86400;
  s.keyId = CatalogKeyId(key.rawPublic);
  s.signature = SignEd25519(key, CatalogSignedBytes(s));
  return FormatCatalogSignature(s);
}

Timing TimeSize(const QString& folder, int rows, const CatalogSigningKey& key) {
  Timing timing;
  const QString path = WriteCatalog(folder, rows);
  const platform::RegistryStore store(folder + QStringLiteral("/registry-%1").arg(rows));
  const platform::RegBatch batch = UninstallKeys(rows);
  double start = CpuMs();
  const platform::RegResult written =
      platform::RegistryStore(store).Apply(platform::RegRoot::LocalMachine, batch);
  timing.msWrite = CpuMs() - start;
  if (path.isEmpty() || !written.Ok()) {
    std::fprintf(stderr, "catalog_bench: cannot write the catalog or the store: %s\n",
                 qPrintable(written.message));
    timing.ok = false;
    return timing;
  }
  timing.storeBytes = QFileInfo(store.StoreFile(platform::RegRoot::LocalMachine)).size();

  timing.msParse = BestOf([&] {
    DeviceList list;
    const double begin = CpuMs();
    ReadDeviceCatalog(path, &list);
    return CpuMs() - begin;
  });
  {
    const double before = HeapInUse();
    DeviceList list;
    ReadDeviceCatalog(path, &list);
    timing.bytesPerRow = (HeapInUse() - before) / rows;
  }
  const QByteArray signature = SignatureOf(path, key);
  const QList<CatalogPublicKey> keys{{key.rawPublic, CatalogKeyId(key.rawPublic)}};
  timing.msVerify = BestOf([&] {
    const double begin = CpuMs();
    const CatalogCheck check = CheckCatalogSignature(QFileInfo(path).fileName(), path, signature, keys,
                                                     QDateTime::currentSecsSinceEpoch(), std::nullopt);
    timing.ok = timing.ok && check.ok;
    return CpuMs() - begin;
  });
  {
    const QString keyPath = folder + QStringLiteral("/maker.key");
    QFile keyFile(keyPath);
    if (!keyFile.exists() && keyFile.open(QIODevice::WriteOnly)) {
      keyFile.write(FormatCatalogSigningKey(key));
      keyFile.close();
    }
    QElapsedTimer wall;
    wall.start();
    const int exitCode = QProcess::execute(
        QStringLiteral(WENLO_PROGRAM),
        {QStringLiteral("catalog"), QStringLiteral("sign"), QStringLiteral("--key"), keyPath, path});
    timing.msSign = double(wall.nsecsElapsed()) / 1e6;
    timing.ok = timing.ok && exitCode == 0;
    QFile::remove(path + QLatin1String(kCatalogSignatureSuffix));
  }
  timing.msSnapshot = BestOf([&] {
    const double begin = CpuMs();
    const UninstallSnapshot snapshot = UninstallSnapshot::Load(store);
    return CpuMs() - begin;
  });
  {
    const UninstallSnapshot snapshot = UninstallSnapshot::Load(store);
    const InstallEnvironment env = InstallEnvironment::ForMachine(snapshot);
    DeviceList list;
    ReadDeviceCatalog(path, &list);
    timing.msRefresh = BestOf([&] {
      const double begin = CpuMs();
      for (const auto& d : list) {
        RefreshInstallState(*d, env);
      }
      return CpuMs() - begin;
    });
  }
  timing.msInstalled = BestOf([&] {
    DeviceList list;
    const double begin = CpuMs();
    platform::RegResult loaded;
    const UninstallSnapshot snapshot = UninstallSnapshot::Load(store, &loaded);
    const InstallEnvironment env = InstallEnvironment::ForMachine(snapshot);
    ReadDeviceCatalog(path, &list, &env);
    const double ms = CpuMs() - begin;
    timing.installed = 0;
    for (const auto& d : list) {
      timing.installed += d->bInstalled;
    }
    timing.ok = timing.ok && loaded.Ok();
    return ms;
  });
  QFile::remove(path);
  QDir(folder + QStringLiteral("/registry-%1").arg(rows)).removeRecursively();
  return timing;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const CatalogSigningKey key = GenerateCatalogSigningKey();
  if (!key.ok) {
    std::fprintf(stderr, "catalog_bench: no signing key\n");
    return 1;
  }
  QTemporaryDir dir;
  if (!dir.isValid()) {
    std::fprintf(stderr, "catalog_bench: no temporary folder\n");
    return 1;
  }
  Isolate(dir.path());
  PrintMachineLoad("before");

  std::printf("CPU time of this thread, best of %d runs; record size %zu bytes\n", kRuns,
              sizeof(DEVICE_INFO));
  const int sizes[] = {1000, 10000, 100000};
  double perRow[3] = {};
  double installedShare = 0;
  double bytesPerRow = 0;
  double verifyShare = 0;
  double msSign = 0;
  bool allInstalled = true;
  for (int i = 0; i < 3; ++i) {
    const int rows = sizes[i];
    const Timing timing = TimeSize(dir.path(), rows, key);
    if (!timing.ok) {
      return 1;
    }
    perRow[i] = timing.msInstalled * 1000 / rows;
    allInstalled = allInstalled && timing.installed == rows;
    std::printf(
        "%6d rows: parse %8.1f ms = %6.2f us/row | snapshot from store %8.1f ms = %6.2f us/key | "
        "snapshot + parse + installed state %8.1f ms = %6.2f us/row | %d installed\n",
        rows, timing.msParse, timing.msParse * 1000 / rows, timing.msSnapshot,
        timing.msSnapshot * 1000 / rows, timing.msInstalled, perRow[i], timing.installed);
    std::printf("%6s       installed-state step alone %.1f ms = %.2f us/row = %.2f times the parse\n", "",
                timing.msRefresh, timing.msRefresh * 1000 / rows, timing.msRefresh / timing.msParse);
    std::printf("%6s       store of %.1f MB written as one batch in %.1f ms = %.2f us/key\n", "",
                double(timing.storeBytes) / 1e6, timing.msWrite, timing.msWrite * 1000 / rows);
    std::printf("%6s       device list holds %.0f bytes of heap per row\n", "", timing.bytesPerRow);
    std::printf("%6s       signature checked in %.2f ms = %.2f %% of the parse; wenlo catalog sign %.1f ms\n",
                "", timing.msVerify, timing.msVerify * 100 / timing.msParse, timing.msSign);
    installedShare = timing.msInstalled / timing.msParse;
    bytesPerRow = timing.bytesPerRow;
    verifyShare = timing.msVerify / timing.msParse;
    msSign = timing.msSign;
  }
  const double growth = (perRow[2] * 100000) / (perRow[1] * 10000);
  std::printf("100,000 rows took %.2f times the time of 10,000 rows (limit 15)\n", growth);
  if (!allInstalled) {
    std::fprintf(stderr, "catalog_bench: not every record was found installed\n");
    return 1;
  }
  std::printf("catalog with installed state at 100,000 rows: %.2f times the parse alone (goal at most 3)\n",
              installedShare);
  std::printf("memory at 100,000 rows: %.0f bytes per row (goal at most 2048)\n", bytesPerRow);
  std::printf(
      "signature check at 100,000 rows: %.2f %% of the parse (goal at most 5 %%); signing %.1f ms (goal "
      "under "
      "1000 ms)\n",
      verifyShare * 100, msSign);
  PrintMachineLoad("after");
  return growth <= 15 && bytesPerRow <= 2048 && verifyShare <= 0.05 && msSign < 1000 ? 0 : 1;
}
