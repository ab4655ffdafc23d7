#include "uninstall/CQX5_UninstallApp.h"

#include <QCoreApplication>

#include <csignal>

#include "common/platform/NamedLock.h"
#include "common/platform/RegistryStore.h"
#include "uninstall/CQX5_UninstallDlg.h"
#include "uninstall/core/Removal.h"

namespace {

// A hook for tests: the number of removed records after which the program stops
// itself (SIGSTOP), so that a test can kill it at exactly that point of the removal.
int StopAfterRemovals() {
  bool ok = false;
  const int count = qEnvironmentVariableIntValue("TARVIK_UNINSTALL_STOP_AFTER", &ok);
  return ok && count > 0 ? count : 0;
}

}  // namespace

bool CQX5_UninstallApp::IsDebugRequested(const QStringList& arguments) {
  return arguments.size() > 1 && arguments.at(1).toLower() == QStringLiteral("debug");
}

bool CQX5_UninstallApp::RemoveProduct(const QString& uninstallerPath, bool debug) {
  platform::RegistryStore store;
  RemovalSettings settings;
  settings.uninstallerPath = uninstallerPath;
  settings.debug = debug;
  Removal removal(settings, store);
  if (const int stopAfter = StopAfterRemovals(); stopAfter > 0) {
    removal.SetRemovedHandler([stopAfter, removed = 0](const QString&) mutable {
      if (++removed == stopAfter) {
        std::raise(SIGSTOP);
      }
    });
  }
  return removal.Run().Complete();
}

int CQX5_UninstallApp::Run() {
  platform::NamedLock lock(QString::fromLatin1(kLockName));
  if (!lock.TryLock() && lock.HeldByAnother()) {
    return 0;
  }
  const bool debug = IsDebugRequested(QCoreApplication::arguments());
  const QString self = QCoreApplication::applicationFilePath();
  CQX5_UninstallDlg dialog(UninstallListPathFor(self), debug,
                           [self, debug] { return RemoveProduct(self, debug); });
  dialog.exec();
  return 0;
}
