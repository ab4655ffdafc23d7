#include "app/ui/CConfigApp.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>

#include "app/core/DebugMode.h"
#include "app/core/StartupOptions.h"
#include "common/ProgramNames.h"
#include "common/platform/bus/WindowDirectory.h"
#include "skin/SkinFolders.h"

namespace {

int PrimaryScreenWidth() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry().width() : 0;
}

}  // namespace

CConfigApp::CConfigApp(int& argc, char** argv)
    : m_nArgc(argc), m_pArgv(argv), m_instanceLock(kMainLockName.toString()) {}

CConfigApp::~CConfigApp() { ExitInstance(); }

QStringList CConfigApp::Arguments() const {
  QStringList args;
  for (int i = 1; i < m_nArgc; ++i) {
    args.append(QString::fromLocal8Bit(m_pArgv[i]));
  }
  return args;
}

bool CConfigApp::InitInstance() {
  // The lock comes first: a second copy shows nothing of its own and ends.
  if (!m_instanceLock.TryLock() && m_instanceLock.HeldByAnother()) {
    m_bSecondCopy = true;
    BringFirstCopyForward();
    return false;
  }
  // A lock that could not even be tried (no runtime folder) does not keep the program
  // from running: it then runs without the single-instance check.

  const StartupOptions options = ParseCommandLine(Arguments());
  SetDebugMode(options.debug);

  if (QCoreApplication::instance() == nullptr) {
    m_pApplication = std::make_unique<QApplication>(m_nArgc, m_pArgv);
  }
  const QString resolutionFolder = ResolutionFolder(PrimaryScreenWidth());

  if (m_factory) {
    std::unique_ptr<QDialog> mainWindow = m_factory(resolutionFolder, options.language);
    if (mainWindow != nullptr) {
      m_pMainWnd = mainWindow.get();
      mainWindow->exec();
      m_pMainWnd = nullptr;
    }
  }
  return false;
}

void CConfigApp::BringFirstCopyForward() {
  // Someone who starts the program from the desktop while it runs, perhaps minimised
  // or behind other windows, wants to see it. On Wayland the running copy needs the
  // activation token the desktop gave this start.
  std::unique_ptr<QCoreApplication> busOnly;
  if (QCoreApplication::instance() == nullptr) {
    busOnly = std::make_unique<QCoreApplication>(m_nArgc, m_pArgv);
  }
  platform::SendWindowActivate(kMainWindowTitle.toString(), qEnvironmentVariable("XDG_ACTIVATION_TOKEN"));
}

int CConfigApp::ExitInstance() {
  m_pMainWnd = nullptr;
  m_pApplication.reset();
  m_instanceLock.Unlock();
  return 0;
}
