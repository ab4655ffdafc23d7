/*
 * Ensures a single running copy through a named lock and starts the debug log when requested. It
 * picks the skin's resolution folder from the primary screen's width and then runs the wizard
 * modally.
 */
#include "setup/CQX5_SetupApp.h"

#include <QGuiApplication>
#include <QScreen>

#include "common/SetupLog.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "setup/CQX5_SetupDlg.h"
#include "setup/SetupLanguage.h"
#include "skin/SkinFolders.h"

CQX5_SetupApp::CQX5_SetupApp() : m_lock(QString::fromLatin1(kLockName)) {}

bool CQX5_SetupApp::InitInstance(const QStringList& arguments) {
  // A lock that cannot be tried at all does not keep the installer from running.
  if (!m_lock.TryLock() && m_lock.HeldByAnother()) {
    m_bSecondCopy = true;
    return false;
  }
  const bool debug = DebugRequested(arguments);
  if (debug) {
    WriteSetupLog("Install Start ver: %s", kVersionText);
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no primary screen, a width of 0 is passed.
  const QString resolutionFolder = ResolutionFolder(screen != nullptr ? screen->geometry().width() : 0);

  platform::RegistryStore store;
  CQX5_SetupDlg wizard(platform::ExeFolder(), resolutionFolder, debug, store);
  // When InitDialog returns false, an existing installation was handed over and no wizard is
  // shown.
  if (wizard.InitDialog()) {
    wizard.exec();
  }
  return false;
}
