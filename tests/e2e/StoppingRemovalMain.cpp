// A removal cut short at a point a test chooses, for the test of the run that finishes
// it: under the uninstaller's lock, it runs the removal that the uninstaller's Yes runs
// for the uninstaller at UNINSTALLER, and after COUNT removed records stops itself
// (SIGSTOP), so that the test can kill it exactly there. Test-only: the shipped
// uninstaller has no such stop.
//
//   tarvik-stopping-removal UNINSTALLER COUNT
#include <QCoreApplication>

#include <csignal>
#include <cstdio>

#include "common/platform/NamedLock.h"
#include "common/platform/RegistryStore.h"
#include "uninstall/CQX5_UninstallApp.h"
#include "uninstall/core/Removal.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  bool ok = false;
  const int stopAfter = args.value(2).toInt(&ok);
  if (args.size() != 3 || !ok || stopAfter <= 0) {
    std::fprintf(stderr, "usage: tarvik-stopping-removal UNINSTALLER COUNT (COUNT > 0)\n");
    return 2;
  }
  platform::NamedLock lock(QString::fromLatin1(CQX5_UninstallApp::kLockName));
  if (!lock.TryLock()) {
    std::fprintf(stderr, "tarvik-stopping-removal: another uninstaller holds the lock\n");
    return 1;
  }
  platform::RegistryStore store;
  RemovalSettings settings;
  settings.uninstallerPath = args.at(1);
  Removal removal(settings, store);
  removal.SetRemovedHandler([stopAfter, removed = 0](const QString&) mutable {
    if (++removed == stopAfter) {
      std::raise(SIGSTOP);
    }
  });
  return removal.Run().Complete() ? 0 : 1;
}
