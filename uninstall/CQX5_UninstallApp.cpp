/*
 * Starts the uninstaller: a named lock keeps one copy running, the first argument may switch the
 * debug trace on, and the dialog's Yes runs a Removal built from this program's own path and a
 * fresh registry store.
 */
#include "uninstall/CQX5_UninstallApp.h"

#include <QCoreApplication>

#include "common/platform/NamedLock.h"
#include "common/platform/RegistryStore.h"
#include "uninstall/CQX5_UninstallDlg.h"
#include "uninstall/core/Removal.h"

bool CQX5_UninstallApp::IsDebugRequested(const QStringList& arguments) {
  return arguments.size() > 1 && arguments.at(1).toLower() == QStringLiteral("debug");
}

bool CQX5_UninstallApp::RemoveProduct(const QString& uninstallerPath, bool debug) {
  platform::RegistryStore store;
  RemovalSettings settings;
  settings.uninstallerPath = uninstallerPath;
  settings.debug = debug;
  return Removal(settings, store).Run().Complete();
}

int CQX5_UninstallApp::Run() {
  platform::NamedLock lock(QString::fromLatin1(kLockName));
  // The program ends only when another copy holds the lock; a lock that cannot be taken for some
  // other reason lets the run go on.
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
