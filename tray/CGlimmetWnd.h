#pragma once

#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include <memory>

#include "common/platform/bus/BusWindow.h"
#include "tray/GlimmetTexts.h"

class QMenu;

// The tray program's window. It is never shown: other programs find it by its title
// "Tarvik Wenlo Glimmet" in the window directory and ask it to close, and it owns the
// notification-area icon with its one-entry menu.
class CGlimmetWnd : public QObject {
  Q_OBJECT

 public:
  // The id of the menu's one entry, "EXIT" of the section "GLIMMET".
  static constexpr int kExitCommand = 6006;

  // OWN_FOLDER (ending in a separator) holds the skin documents, which are loaded
  // into the current skin set, and the main program.
  explicit CGlimmetWnd(const QString& ownFolder, QObject* parent = nullptr);
  ~CGlimmetWnd() override;
  CGlimmetWnd(const CGlimmetWnd&) = delete;
  CGlimmetWnd& operator=(const CGlimmetWnd&) = delete;

  // A mouse action on the icon. On a tray that speaks D-Bus (StatusNotifierItem),
  // which knows no double click, a click opens the main program as a double click
  // does elsewhere.
  void OnNotifyIcon(QSystemTrayIcon::ActivationReason reason);
  // A menu command: the exit entry closes the main program and this program.
  void OnCommand(int id);
  // Brings the main program forward, or starts it when it does not run.
  void OpenMainProgram();

  QSystemTrayIcon& TrayIcon() { return m_icon; }
  QMenu& Menu() { return *m_pMenu; }
  bool HasDBusTray() const { return m_bDBusTray; }

 signals:
  // The window is gone: the program ends.
  void finished();

 private:
  void OnClose();

  QString m_strOwnFolder;
  platform::BusWindow m_window;
  QSystemTrayIcon m_icon;
  std::unique_ptr<QMenu> m_pMenu;
  bool m_bDBusTray = false;
  bool m_bClosed = false;
};
