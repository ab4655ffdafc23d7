// Times the device catalog reader on generated catalogs of 1,000, 10,000 and 100,000
// rows whose uninstall keys are all present (held in an uninstall snapshot), with and
// without the installed-state lookup, and checks that the cost per row stays flat. Everything happens below a
// fresh temporary folder (HOME, XDG_*, TMPDIR and TARVIK_ROOT are pointed there), never on the machine's own
// folders.
//
// usage: catalog_bench [--registry-keys N]...
//   --registry-keys N  also time loading N uninstall keys from the registry store
//                      (the store is written through its public interface, so
//                      building large stores is slow).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>

#include "DeviceCatalog.h"
#include "InstallState.h"
#include "RegistryStore.h"
#include "SpecialFolders.h"

namespace {

void Isolate(const QString& root) {
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_DESKTOP_DIR",
                           "TMPDIR", "TARVIK_ROOT"}) {
    const QString path = root + '/' + QLatin1String(name);
    QDir().mkpath(path);
    qputenv(name, QFile::encodeName(path));
  }
}

QByteArray Row(int i) {
  return QStringLiteral(
             "Device %1,2516,%2,0,Mouse,DeviceKey%1,1.%1,dl.example/sw/%1.zip,fw %1,dl.example/fw/%1.zip,"
             "flash,dl.example/s/%1.png,dl.example/b/%1.png,setup/install,setup/update,bin/App -tray,"
             "Vendor\\Tool %1,Device %1.desktop\r\n")
      .arg(i)
      .arg(i + 1, 0, 16)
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

UninstallEntry EntryOf(int i) {
  return {QStringLiteral("/opt/device%1/").arg(i), QStringLiteral("/opt/device%1/uninstall /S").arg(i),
          QStringLiteral("1.%1").arg(i)};
}

struct Timing {
  double msParse = 0;
  double msRefresh = 0;
  int nRecords = 0;
};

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

Timing TimeRead(const QString& path, int rows) {
  Timing timing;
  timing.msParse = BestOf([&] {
    DeviceList list;
    const double start = CpuMs();
    ReadDeviceCatalog(path, &list);
    return CpuMs() - start;
  });
  UninstallSnapshot entries;
  for (int i = 0; i < rows; ++i) {
    entries.Add(QStringLiteral("DeviceKey%1").arg(i), EntryOf(i));
  }
  const InstallEnvironment env = InstallEnvironment::ForMachine(entries);
  timing.msRefresh = BestOf([&] {
    DeviceList list;
    const double start = CpuMs();
    ReadDeviceCatalog(path, &list, &env);
    const double ms = CpuMs() - start;
    timing.nRecords = 0;
    for (const auto& d : list) {
      timing.nRecords += d->bInstalled;
    }
    return ms;
  });
  return timing;
}

void TimeRegistryLoad(int keys) {
  platform::RegistryStore store;
  const QString base = QString::fromUtf16(kUninstallKey) + QStringLiteral("\\RegKey%1");
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < keys; ++i) {
    store.SetString(platform::RegRoot::LocalMachine, base.arg(i), QStringLiteral("DisplayVersion"),
                    QStringLiteral("1.%1").arg(i));
  }
  const double msBuild = double(timer.nsecsElapsed()) / 1e6;
  timer.start();
  const UninstallSnapshot snapshot = UninstallSnapshot::Load(store);
  const double msLoad = double(timer.nsecsElapsed()) / 1e6;
  std::printf(
      "registry store: %6d keys built in %9.1f ms; snapshot of %6d keys loaded in %9.1f ms = %8.3f us/key\n",
      keys, msBuild, snapshot.Size(), msLoad, msLoad * 1000 / keys);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  if (!dir.isValid()) {
    std::fprintf(stderr, "catalog_bench: no temporary folder\n");
    return 1;
  }
  Isolate(dir.path());

  std::printf("record size: %zu bytes\n", sizeof(DEVICE_INFO));
  const int sizes[] = {1000, 10000, 100000};
  double perRow[3] = {};
  for (int i = 0; i < 3; ++i) {
    const int rows = sizes[i];
    const QString path = WriteCatalog(dir.path(), rows);
    const Timing timing = TimeRead(path, rows);
    perRow[i] = timing.msRefresh * 1000 / rows;
    std::printf(
        "%6d rows: parse %9.1f ms = %7.3f us/row; parse + installed state %9.1f ms = %7.3f us/row; "
        "%d installed; list memory %.1f MB\n",
        rows, timing.msParse, timing.msParse * 1000 / rows, timing.msRefresh, perRow[i], timing.nRecords,
        double(rows) * sizeof(DEVICE_INFO) / 1e6);
    QFile::remove(path);
  }
  const double growth = (perRow[2] * 100000) / (perRow[1] * 10000);
  std::printf("100,000 rows took %.2f times the time of 10,000 rows (limit 15)\n", growth);

  const QStringList args = app.arguments();
  for (qsizetype i = 1; i + 1 < args.size(); ++i) {
    if (args.at(i) == QLatin1String("--registry-keys")) {
      TimeRegistryLoad(args.at(i + 1).toInt());
    }
  }
  return growth <= 15 ? 0 : 1;
}
