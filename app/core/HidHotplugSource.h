#pragma once

#include <QHash>
#include <QObject>
#include <QString>

struct udev;
struct udev_monitor;
class QSocketNotifier;

// Turns the kernel's HID add and remove events into interface paths on the event
// loop of the thread that owns the object (the UI thread): no polling, no thread.
class HidHotplugSource : public QObject {
  Q_OBJECT

 public:
  explicit HidHotplugSource(QObject* parent = nullptr);
  ~HidHotplugSource() override;

  // False when the device events cannot be received; the program runs on without them.
  bool IsActive() const { return m_notifier != nullptr; }

 signals:
  // PRESENT is true for an interface that arrived, false for one that was removed.
  void deviceChanged(const QString& path, bool present);

 private:
  void ReadEvents();

  udev* m_udev = nullptr;
  udev_monitor* m_monitor = nullptr;
  QSocketNotifier* m_notifier = nullptr;
  // The path each arrived interface was reported with, by sys path, for removals
  // that do not carry the identifiers again.
  QHash<QString, QString> m_paths;
};
