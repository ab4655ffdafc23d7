#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>

namespace platform {

class BusWindow;
class WindowBusObject;

// This process's titled windows. The first window of a title puts the title on the
// session bus (its bus name and object); the last one to go takes it off again.
// Used from the thread that owns the windows (the UI thread) only.
class WindowRegistry {
 public:
  static WindowRegistry& Instance();

  void Add(BusWindow* window, const QString& title);
  void Remove(BusWindow* window, const QString& title);
  // The oldest live window of this process with TITLE, or nullptr.
  BusWindow* Find(const QString& title) const;

  enum class Request { Close, Activate };
  // Queues REQUEST to the oldest window of TITLE, an activation with ACTIVATIONTOKEN
  // when one is given; false when there is no such window.
  bool Post(const QString& title, Request request, const QString& activationToken = QString()) const;

 private:
  WindowRegistry() = default;
  void Publish(const QString& title);
  void Withdraw(const QString& title);

  QList<QPointer<BusWindow>> m_windows;
  std::map<QString, std::unique_ptr<WindowBusObject>> m_published;
};

}  // namespace platform
