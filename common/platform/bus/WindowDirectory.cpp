#include "common/platform/bus/WindowDirectory.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include "common/platform/bus/BusProtocol.h"
#include "common/platform/bus/WindowRegistry.h"

namespace platform {
namespace {

bool OwnedOnBus(const QDBusConnection& bus, const QString& name) {
  if (name.isEmpty() || !bus.isConnected()) {
    return false;
  }
  const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(name);
  return owned.isValid() && owned.value();
}

// Sends METHOD to the window TITLE of another process without waiting for the answer.
bool PostOnBus(const QString& title, const char* method) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString name = WindowBusName(title);
  if (!OwnedOnBus(bus, name)) {
    return false;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(name, WindowObjectPath(title),
                                                     QLatin1String(kWindowInterface), QLatin1String(method));
  call.setAutoStartService(false);
  return bus.send(call);
}

}  // namespace

bool WindowExists(const QString& title) {
  if (title.isEmpty()) {
    return false;
  }
  return WindowRegistry::Instance().Find(title) != nullptr ||
         OwnedOnBus(QDBusConnection::sessionBus(), WindowBusName(title));
}

bool PostWindowClose(const QString& title) {
  if (title.isEmpty()) {
    return false;
  }
  return WindowRegistry::Instance().Post(title, WindowRegistry::Request::Close) ||
         PostOnBus(title, kWindowClose);
}

bool PostWindowActivate(const QString& title) {
  if (title.isEmpty()) {
    return false;
  }
  return WindowRegistry::Instance().Post(title, WindowRegistry::Request::Activate) ||
         PostOnBus(title, kWindowActivate);
}

}  // namespace platform
