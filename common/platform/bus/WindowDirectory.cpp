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

// Sends METHOD with ARGUMENTS to the window TITLE of another process without waiting
// for the answer.
bool PostOnBus(const QString& title, const char* method, const QList<QVariant>& arguments = {}) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString name = WindowBusName(title);
  if (!OwnedOnBus(bus, name)) {
    return false;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(name, WindowObjectPath(title),
                                                     QLatin1String(kWindowInterface), QLatin1String(method));
  call.setArguments(arguments);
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

bool PostWindowActivate(const QString& title) { return PostWindowActivate(title, QString()); }

bool PostWindowActivate(const QString& title, const QString& activationToken) {
  if (title.isEmpty()) {
    return false;
  }
  if (WindowRegistry::Instance().Post(title, WindowRegistry::Request::Activate, activationToken)) {
    return true;
  }
  return activationToken.isEmpty() ? PostOnBus(title, kWindowActivate)
                                   : PostOnBus(title, kWindowActivateWithToken, {activationToken});
}

}  // namespace platform
