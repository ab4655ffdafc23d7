/*
 * Keeps the process-wide table of registered message names and sends broadcasts. RegisterMessage
 * derives an id from the case-folded name and records both directions under one mutex. Broadcast
 * looks the name up by id, emits it as a bus signal when a session bus is connected, and then
 * hands the message to BroadcastListener, telling it whether the bus copy went out.
 */
#include "common/platform/bus/BroadcastMessages.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QMutex>

#include "common/platform/bus/BroadcastListener.h"
#include "common/platform/bus/BusProtocol.h"

namespace platform {
namespace {

constexpr quint32 kIdCount = kLastMessageId - kFirstMessageId + 1;

// Both hashes change together under the mutex: idByFoldedName is keyed by the case-folded
// spelling, while nameById keeps the first spelling given, which is what travels on the bus.
struct MessageTable {
  QMutex mutex;
  QHash<QString, quint32> idByFoldedName;
  QHash<quint32, QString> nameById;
};

MessageTable& Table() {
  static MessageTable table;
  return table;
}

quint32 Fnv1a(const QByteArray& bytes) {
  quint32 hash = 2166136261u;
  for (const char byte : bytes) {
    // The byte goes through quint8 so that a negative char does not sign-extend into the hash.
    hash ^= quint8(byte);
    hash *= 16777619u;
  }
  return hash;
}

bool ValidName(const QString& name) { return !name.isEmpty() && name.size() <= kMaxMessageNameLength; }

}  // namespace

quint32 RegisterMessage(const QString& name) {
  if (!ValidName(name)) {
    return 0;
  }
  MessageTable& table = Table();
  const QMutexLocker lock(&table.mutex);
  const QString folded = name.toCaseFolded();
  const auto known = table.idByFoldedName.constFind(folded);
  if (known != table.idByFoldedName.constEnd()) {
    return known.value();
  }
  // Names are far fewer than ids, so a free one is always found.
  quint32 offset = Fnv1a(folded.toUtf8()) % kIdCount;
  while (table.nameById.contains(kFirstMessageId + offset)) {
    offset = (offset + 1) % kIdCount;
  }
  const quint32 id = kFirstMessageId + offset;
  table.idByFoldedName.insert(folded, id);
  table.nameById.insert(id, name);
  return id;
}

quint32 RegisteredMessageId(const QString& name) {
  MessageTable& table = Table();
  const QMutexLocker lock(&table.mutex);
  return table.idByFoldedName.value(name.toCaseFolded(), 0);
}

QString RegisteredMessageName(quint32 id) {
  MessageTable& table = Table();
  const QMutexLocker lock(&table.mutex);
  return table.nameById.value(id);
}

bool Broadcast(quint32 id, quint32 wParam, quint32 lParam) {
  const QString name = RegisteredMessageName(id);
  // A null name means the id was never registered here, including the 0 from a failed
  // RegisterMessage.
  if (name.isNull()) {
    return false;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  bool sentOnBus = false;
  if (bus.isConnected()) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QLatin1String(kBroadcastPath), QLatin1String(kBroadcastInterface), QLatin1String(kBroadcastSignal));
    signal << name << wParam << lParam;
    // send only queues the signal; when it fails or there is no connection, sentOnBus stays false
    // and every in-process listener gets the message directly.
    sentOnBus = bus.send(signal);
  }
  // The bus hands the signal back to this process's listeners that subscribed there;
  // the others get it directly.
  BroadcastListener::DeliverInProcess(id, wParam, lParam, sentOnBus);
  return true;
}

}  // namespace platform
