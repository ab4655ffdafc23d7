#include "tray/CGlimmetWnd.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QIcon>
#include <QMenu>

#include "common/DataFolderPath.h"
#include "common/ProgramNames.h"
#include "common/platform/FolderTree.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/ProcessLauncher.h"
#include "common/platform/bus/WindowDirectory.h"
#include "skin/SkinSet.h"

namespace {

// Qt puts the icon on a D-Bus tray when the desktop runs a StatusNotifierWatcher,
// and otherwise into an X11 system tray.
bool DesktopHasDBusTray() {
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return false;
  }
  const auto watcher = bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
  return watcher.isValid() && watcher.value();
}

}  // namespace

CGlimmetWnd::CGlimmetWnd(const QString& ownFolder, QObject* parent)
    : QObject(parent),
      m_strOwnFolder(ownFolder),
      m_window(kTrayWindowTitle.toString()),
      m_pMenu(std::make_unique<QMenu>()) {
  // Requests from other programs arrive queued, like posted messages. The window is
  // hidden, so a request to come forward has nothing to show.
  connect(&m_window, &platform::BusWindow::closeRequested, this, &CGlimmetWnd::OnClose);

  LoadGlimmetSkin(CurrentSkinSet(), m_strOwnFolder);
  const GlimmetTexts texts = ReadGlimmetTexts(CurrentSkinSet());
  // The same data folder the main program makes at its start.
  platform::CreateFolderTree(DataFolderPath());

  QAction* exit = m_pMenu->addAction(texts.exit);
  exit->setData(kExitCommand);
  connect(m_pMenu.get(), &QMenu::triggered, this,
          [this](QAction* action) { OnCommand(action->data().toInt()); });

  m_bDBusTray = DesktopHasDBusTray();
  m_icon.setIcon(QIcon(QStringLiteral(":/glimmet/Icon.png")));
  m_icon.setToolTip(texts.tip);
  m_icon.setContextMenu(m_pMenu.get());
  connect(&m_icon, &QSystemTrayIcon::activated, this, &CGlimmetWnd::OnNotifyIcon);
  // Shown even when no tray is there yet: Qt adds the icon when one appears, and
  // the program keeps answering the window directory either way.
  m_icon.show();
}

CGlimmetWnd::~CGlimmetWnd() { m_icon.hide(); }

void CGlimmetWnd::OnNotifyIcon(QSystemTrayIcon::ActivationReason reason) {
  const bool open =
      reason == QSystemTrayIcon::DoubleClick || (reason == QSystemTrayIcon::Trigger && m_bDBusTray);
  if (open) {
    OpenMainProgram();
  }
}

void CGlimmetWnd::OnCommand(int id) {
  if (id != kExitCommand) {
    return;
  }
  m_icon.hide();
  platform::PostWindowClose(kMainWindowTitle.toString());
  // Closing this window the way another program would keeps one way out.
  platform::PostWindowClose(kTrayWindowTitle.toString());
}

void CGlimmetWnd::OpenMainProgram() {
  const QString mainTitle = kMainWindowTitle.toString();
  // On Wayland the desktop gives the icon's click an XDG activation token, which Qt
  // puts into this variable: the main window needs it to come forward. It is good for
  // one use, so it never stays for the next click.
  const QString activationToken = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
  // The main window restores itself from minimised when asked to come forward.
  if (platform::PostWindowActivate(mainTitle, activationToken)) {
    qunsetenv("XDG_ACTIVATION_TOKEN");
    return;
  }
  // A failed start is not reported; the user can try again. The started program finds
  // the token in the environment it inherits.
  platform::LaunchRequest request;
  request.program = m_strOwnFolder + kMainProgramFile.toString();
  platform::CurrentLauncher().Start(request);
  qunsetenv("XDG_ACTIVATION_TOKEN");
}

void CGlimmetWnd::OnClose() {
  if (m_bClosed) {
    return;
  }
  m_bClosed = true;
  m_icon.hide();
  m_window.SetTitle(QString());
  emit finished();
}
