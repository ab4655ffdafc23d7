/*
 * Every request first looks for a window of the title in this process's WindowRegistry. Only when
 * there is none does it ask the session bus whether another process owns the title's bus name, and
 * then it sends the method call there. Closing and activating post without waiting, while
 * SendWindowActivate blocks for the reply.
 */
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
  // A failed query gives an invalid reply, which counts as not owned.
  const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(name);
  return owned.isValid() && owned.value();
}

enum class Delivery { Post, AwaitAnswer };

// How long a caller that ends right after asking waits for the window's answer.
constexpr int kAnswerWaitMs = 1000;

// Sends METHOD with ARGUMENTS to the window TITLE of another process; with
// Delivery::Post without waiting for the answer.
bool SendOnBus(const QString& title, const char* method, const QList<QVariant>& arguments = {},
               Delivery delivery = Delivery::Post) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString name = WindowBusName(title);
  if (!OwnedOnBus(bus, name)) {
    return false;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(name, WindowObjectPath(title),
                                                     QLatin1String(kWindowInterface), QLatin1String(method));
  call.setArguments(arguments);
  // Keeps the bus from starting a program for a window name that nobody owns.
  call.setAutoStartService(false);
  if (delivery == Delivery::Post) {
    return bus.send(call);
  }
  // Only a method return counts; an error reply or the one-second timeout gives false.
  return bus.call(call, QDBus::Block, kAnswerWaitMs).type() == QDBusMessage::ReplyMessage;
}

bool RequestActivate(const QString& title, const QString& activationToken, Delivery delivery) {
  if (title.isEmpty()) {
    return false;
  }
  // A window of this process is served locally, even when this process also owns the title on the
  // bus, so no bus trip is made.
  if (WindowRegistry::Instance().Post(title, WindowRegistry::Request::Activate, activationToken)) {
    return true;
  }
  // With no token the plain Activate goes out, which programs without ActivateWithToken accept.
  return activationToken.isEmpty() ? SendOnBus(title, kWindowActivate, {}, delivery)
                                   : SendOnBus(title, kWindowActivateWithToken, {activationToken}, delivery);
}

}  // namespace

bool WindowExists(const QString& title) {
  if (title.isEmpty()) {
    return false;
  }
  // The bus is queried only when no window of this process has the title.
  return WindowRegistry::Instance().Find(title) != nullptr ||
         OwnedOnBus(QDBusConnection::sessionBus(), WindowBusName(title));
}

bool PostWindowClose(const QString& title) {
  if (title.isEmpty()) {
    return false;
  }
  return WindowRegistry::Instance().Post(title, WindowRegistry::Request::Close) ||
         SendOnBus(title, kWindowClose);
}

bool PostWindowActivate(const QString& title) { return PostWindowActivate(title, QString()); }

bool PostWindowActivate(const QString& title, const QString& activationToken) {
  return RequestActivate(title, activationToken, Delivery::Post);
}

bool SendWindowActivate(const QString& title, const QString& activationToken) {
  return RequestActivate(title, activationToken, Delivery::AwaitAnswer);
}

}  // namespace platform
