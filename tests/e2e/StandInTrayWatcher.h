#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

class QDBusServiceWatcher;

// A stand-in for the desktop's tray host on the session bus: it owns
// org.kde.StatusNotifierWatcher, says a host is there, and keeps the list of tray
// icons (StatusNotifierItems) that register with it. Qt puts a program's
// QSystemTrayIcon on the bus only when such a watcher answers. Through it a test
// also does what the user does on a tray icon: click it, read its tip, choose an
// entry of its menu.
class StandInTrayWatcher : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
  Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)

 public:
  explicit StandInTrayWatcher(QObject* parent = nullptr);
  ~StandInTrayWatcher() override;
  StandInTrayWatcher(const StandInTrayWatcher&) = delete;
  StandInTrayWatcher& operator=(const StandInTrayWatcher&) = delete;

  // Takes the watcher's name and object on the session bus; false when it cannot.
  bool Publish();
  // Leaves the bus again, as when the desktop has no tray.
  void Withdraw();

  bool IsStatusNotifierHostRegistered() const { return true; }
  int ProtocolVersion() const { return 0; }
  // The bus names of the registered icons, oldest first.
  QStringList RegisteredStatusNotifierItems() const { return m_items; }

  // What the user does on the icon ITEM (a bus name from the list):
  // a primary click (StatusNotifierItem.Activate);
  bool Activate(const QString& item);
  // the tip's title text; empty when it cannot be read;
  QString ToolTipTitle(const QString& item);
  // the labels of its menu's entries, in order;
  QStringList MenuLabels(const QString& item);
  // choosing the menu entry labelled LABEL (dbusmenu Event "clicked"); false when
  // there is no such entry or the call fails.
  bool ClickMenuEntry(const QString& item, const QString& label);

 public slots:
  // The org.kde.StatusNotifierWatcher methods.
  void RegisterStatusNotifierItem(const QString& service);
  void RegisterStatusNotifierHost(const QString& service);

 signals:
  // Named as the watcher's D-Bus signals are, which Qt exports by these names.
  void StatusNotifierItemRegistered(const QString& service);
  void StatusNotifierItemUnregistered(const QString& service);
  void StatusNotifierHostRegistered();

 private:
  void OnServiceGone(const QString& service);

  QStringList m_items;
  QDBusServiceWatcher* m_owners = nullptr;
};
