// Builds an installer package of 2,000 files (about 200 MB) in 20 folders, then per
// round installs it with the installer's steps (copy, uninstall list, registry,
// shortcuts) and copies it with `cp -r`, removes the installation with the
// uninstaller's steps and the copy with `rm -rf`, and prints the best wall time of each,
// their ratios and the time per record of the uninstall list.
//
// Everything happens in a temporary folder that stands in for the machine (TARVIK_ROOT,
// HOME and the XDG folders point into it); no session bus is used.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/support/MachineLoad.h"
#include "bench/support/ProcessTiming.h"
#include "common/UninstallList.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "setup/core/Installation.h"
#include "uninstall/core/Removal.h"

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(path.left(path.lastIndexOf('/')));
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool BuildPackage(const QString& installer, int files, int fileSize) {
  bool ok = WriteFile(installer + "Setup/File/Skins.xml",
                      "<Skins><INFO><SW_VERSION>1.0</SW_VERSION></INFO></Skins>") &&
            WriteFile(installer + "Setup/File/Lang/EN/Strings.xml", "<Strings/>") &&
            WriteFile(installer + "Setup/unist/uninsTarvik Wenlo", "#uninstaller") &&
            WriteFile(installer + "Setup/unist/Lang/EN/uninsTarvik Wenlo.dat", "[STRING]\n1=Remove?\n");
  QByteArray body(fileSize, 'x');
  for (int i = 0; i < files && ok; ++i) {
    body[0] = char('a' + i % 26);
    ok =
        WriteFile(installer + QStringLiteral("Setup/File/data/folder%1/file%2.bin").arg(i % 20).arg(i), body);
  }
  return ok;
}

// Points the machine-wide and per-user folders at ROOT.
void UseMachine(const QString& root) {
  qputenv("TARVIK_ROOT", QFile::encodeName(root + "/machine"));
  qputenv("HOME", QFile::encodeName(root + "/home"));
  qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/home/.local/share"));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/home/.config"));
  qputenv("XDG_DESKTOP_DIR", QFile::encodeName(root + "/home/Desktop"));
  for (const QString& folder : {platform::ProgramFilesFolder(), platform::CommonProgramsFolder(),
                                platform::CommonDesktopFolder(), platform::SystemFolder()}) {
    QDir().mkpath(folder);
  }
}

double Best(std::vector<double> values) { return *std::min_element(values.begin(), values.end()); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int files = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
  const int fileSize = argc > 2 ? QByteArray(argv[2]).toInt() : 100000;
  const int rounds = argc > 3 ? QByteArray(argv[3]).toInt() : 3;
  // Never the user's own bus: the steps ask "Tarvik Wenlo" to close.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvik-bench-bus");

  QTemporaryDir folder;
  const QString installer = folder.path() + "/package/";
  PrintMachineLoad("before");
  std::printf("building %d files of %d bytes...\n", files, fileSize);
  if (!BuildPackage(installer, files, fileSize)) {
    std::fprintf(stderr, "cannot write the package\n");
    return 1;
  }
  std::vector<double> install, copy, removal, remove, listOnly;
  int records = 0;
  long cpPeakKb = 0;
  bool ok = true;
  for (int round = 0; round < rounds && ok; ++round) {
    const QString machine = folder.path() + "/round" + QString::number(round);
    UseMachine(machine);
    platform::RegistryStore store;

    const QString copied = machine + "/copy";
    ProcessRun cp =
        Measure({"cp", "-r", QFile::encodeName(installer + "Setup/File"), QFile::encodeName(copied)});
    copy.push_back(cp.seconds);
    cpPeakKb = std::max(cpPeakKb, cp.peakKb);

    QElapsedTimer timer;
    timer.start();
    Installation installation({installer, "Lang/EN/", DefaultDestination(), false}, store);
    installation.RunPhase1();
    installation.RunPhase2();
    install.push_back(double(timer.nsecsElapsed()) / 1e9);
    records = installation.FileCounter() + installation.PathCounter();
    ok = cp.exitCode == 0 && installation.Failures().isEmpty();

    // The list alone: the same records, one rewrite per folder as the copy does it.
    UninstallList list(machine + "/list-only.dat");
    timer.restart();
    for (int i = 0; i < installation.FileCounter(); ++i) {
      list.AddFile(
          QStringLiteral("%1/data/folder%2/file%3.bin").arg(DefaultDestination()).arg(i % 20).arg(i));
      if (i % (files / 20 + 1) == 0) {
        list.AddFolder(QStringLiteral("%1/data/folder%2/").arg(DefaultDestination()).arg(i % 20));
        ok = list.Flush() && ok;
      }
    }
    ok = list.WriteCounts() && ok;
    listOnly.push_back(double(timer.nsecsElapsed()) / 1e9);

    timer.restart();
    Removal uninstaller({platform::SystemFolder() + "uninsTarvik Wenlo", 0}, store);
    const RemovalResult removed = uninstaller.Run();
    removal.push_back(double(timer.nsecsElapsed()) / 1e9);
    ok = ok && removed.ran && removed.remainingFiles.isEmpty() && !QFileInfo::exists(DefaultDestination());

    ProcessRun rm = Measure({"rm", "-rf", QFile::encodeName(copied)});
    remove.push_back(rm.seconds);
    ok = ok && rm.exitCode == 0;
    QDir(machine).removeRecursively();
  }
  if (!ok) {
    std::fprintf(stderr, "a round failed\n");
    return 1;
  }
  const double in = Best(install), cp = Best(copy), out = Best(removal), rm = Best(remove),
               list = Best(listOnly);
  std::printf("%d files, %.0f MB, %d records in the uninstall list, best of %d rounds\n", files,
              double(files) * fileSize / 1e6, records, rounds);
  std::printf("  install (copy, list, registry, shortcuts) : %7.3f s\n", in);
  std::printf("  cp -r                                     : %7.3f s  peak %ld KiB\n", cp, cpPeakKb);
  std::printf("  ratio                                     : %7.2f (goal <= 1.2)\n", in / cp);
  std::printf("  per recorded file, whole install          : %7.1f us\n", in / records * 1e6);
  std::printf("  per record, writing the list alone        : %7.1f us\n", list / records * 1e6);
  std::printf("  removal (records, folders, registry)      : %7.3f s (no window to wait for)\n", out);
  std::printf("  rm -rf                                    : %7.3f s\n", rm);
  std::printf("  ratio                                     : %7.2f (goal <= 2)\n", out / rm);
  PrintMachineLoad("after");
  return 0;
}
