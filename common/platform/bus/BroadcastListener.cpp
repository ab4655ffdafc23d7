/*
 * Delivers broadcast messages to listener objects of this process, both those arriving as D-Bus
 * signals on the session bus and those sent from within the process. Each listener adds itself to
 * a process-wide list and, when the bus is connected, subscribes to the broadcast signal from any
 * sender. DeliverInProcess walks the list and queues messageReceived on each live listener,
 * passing over those on the bus when asked.
 */
#include "common/platform/bus/BroadcastListener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QPointer>

#include "common/platform/bus/BroadcastMessages.h"
#include "common/platform/bus/BusProtocol.h"

namespace platform {
namespace {

// This process's listeners; touched from the UI thread only.
QList<QPointer<BroadcastListener>>& Listeners() {
  static QList<QPointer<BroadcastListener>> listeners;
  return listeners;
}

}  // namespace

BroadcastListener::BroadcastListener(QObject* parent) : QObject(parent) {
  Listeners().append(this);
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Any sender and path: device programs of other makers send from their own objects.
  m_onBus = bus.isConnected() &&
            bus.connect(QString(), QString(), QLatin1String(kBroadcastInterface),
                        QLatin1String(kBroadcastSignal), this, SLOT(OnBusMessage(QDBusMessage)));
}

BroadcastListener::~BroadcastListener() {
  // Removes this listener together with any entries whose object is already gone, so the list does
  // not fill with dead pointers.
  Listeners().removeIf(
      [this](const QPointer<BroadcastListener>& entry) { return entry.isNull() || entry == this; });
  if (m_onBus) {
    QDBusConnection::sessionBus().disconnect(QString(), QString(), QLatin1String(kBroadcastInterface),
                                             QLatin1String(kBroadcastSignal), this,
                                             SLOT(OnBusMessage(QDBusMessage)));
  }
}

void BroadcastListener::DeliverInProcess(quint32 id, quint32 wParam, quint32 lParam, bool skipBusListeners) {
  for (const QPointer<BroadcastListener>& listener : Listeners()) {
    if (listener.isNull() || (skipBusListeners && listener->m_onBus)) {
      continue;
    }
    BroadcastListener* target = listener.data();
    // Queued, so the signal is emitted from the target's event loop after the caller returns,
    // never inside the caller's own call.
    QMetaObject::invokeMethod(
        target, [target, id, wParam, lParam] { emit target->messageReceived(id, wParam, lParam); },
        Qt::QueuedConnection);
  }
}

void BroadcastListener::OnBusMessage(const QDBusMessage& message) {
  // Messages of any other signature are dropped before their arguments are read.
  if (message.signature() != QLatin1String(kBroadcastSignature)) {
    return;
  }
  const QList<QVariant> args = message.arguments();
  const quint32 id = RegisteredMessageId(args.at(0).toString());
  // Zero means the name has no registered id, so such a broadcast is dropped.
  if (id == 0) {
    return;
  }
  emit messageReceived(id, args.at(1).toUInt(), args.at(2).toUInt());
}

}  // namespace platform
