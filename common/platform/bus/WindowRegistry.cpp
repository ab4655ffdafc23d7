/*
 * Holds this process's BusWindow list in creation order, together with the bus objects of the
 * titles it published. Add publishes a title when its first window joins, and Remove withdraws it
 * when its last window leaves. Find and Post serve each request from the oldest window of a title.
 */
#include "common/platform/bus/WindowRegistry.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "common/platform/bus/BusProtocol.h"
#include "common/platform/bus/BusWindow.h"
#include "common/platform/bus/WindowBusObject.h"

namespace platform {

WindowRegistry& WindowRegistry::Instance() {
  static WindowRegistry registry;
  return registry;
}

void WindowRegistry::Add(BusWindow* window, const QString& title) {
  if (title.isEmpty()) {
    return;
  }
  // This is checked before the append, so only the window that brings a new title publishes it.
  const bool first = Find(title) == nullptr;
  m_windows.append(window);
  if (first) {
    Publish(title);
  }
}

void WindowRegistry::Remove(BusWindow* window, const QString& title) {
  // Also drops entries whose window was destroyed without being removed, which the QPointer shows
  // as null.
  m_windows.removeIf(
      [window](const QPointer<BusWindow>& entry) { return entry.isNull() || entry == window; });
  // An empty title was never published, so for it Remove only prunes the list.
  if (!title.isEmpty() && Find(title) == nullptr) {
    Withdraw(title);
  }
}

// List order is append order, so the first match is the oldest window.
BusWindow* WindowRegistry::Find(const QString& title) const {
  for (const QPointer<BusWindow>& window : m_windows) {
    if (!window.isNull() && window->Title() == title) {
      return window.data();
    }
  }
  return nullptr;
}

bool WindowRegistry::Post(const QString& title, Request request, const QString& activationToken) const {
  BusWindow* window = Find(title);
  if (window == nullptr) {
    return false;
  }
  // Queued with the window as context: a window destroyed meanwhile gets nothing.
  QMetaObject::invokeMethod(
      window,
      [window, request, activationToken] {
        if (request == Request::Close) {
          emit window->closeRequested();
        } else {
          emit window->activateRequested(activationToken);
        }
      },
      Qt::QueuedConnection);
  return true;
}

void WindowRegistry::Publish(const QString& title) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString name = WindowBusName(title);
  if (!bus.isConnected() || name.isEmpty()) {
    return;
  }
  // While registered, the object is owned by m_published; if registration fails, it is destroyed
  // here and no bus name is requested.
  auto object = std::make_unique<WindowBusObject>(title);
  if (!bus.registerObject(
          WindowObjectPath(title), object.get(),
          QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableProperties)) {
    return;
  }
  // Queued: when another process holds the title, this one takes over when it ends.
  bus.interface()->registerService(name, QDBusConnectionInterface::QueueService,
                                   QDBusConnectionInterface::DontAllowReplacement);
  m_published.emplace(title, std::move(object));
}

void WindowRegistry::Withdraw(const QString& title) {
  // Only titles that Publish put on a connected bus are in m_published.
  if (m_published.count(title) == 0) {
    return;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.interface()->unregisterService(WindowBusName(title));
  bus.unregisterObject(WindowObjectPath(title));
  // Erasing destroys the object, and this happens only after it has been unregistered.
  m_published.erase(title);
}

}  // namespace platform
