#pragma once

#include <QObject>
#include <QtGlobal>

class QDBusMessage;

namespace platform {

// Receives the registered messages broadcast in the session (see BroadcastMessages.h)
// and emits messageReceived for each one whose name this process has registered,
// including the ones this process sent. Signals from the bus with any other argument
// types than (string, uint32, uint32) are ignored.
class BroadcastListener : public QObject {
  Q_OBJECT

 public:
  explicit BroadcastListener(QObject* parent = nullptr);
  ~BroadcastListener() override;
  BroadcastListener(const BroadcastListener&) = delete;
  BroadcastListener& operator=(const BroadcastListener&) = delete;

  // True when this listener hears the session bus, false when only this process.
  bool IsOnBus() const { return m_onBus; }

  // Queues a message to this process's listeners; with SKIPBUSLISTENERS only to those
  // that do not hear the bus (the bus brings it to the others).
  static void DeliverInProcess(quint32 id, quint32 wParam, quint32 lParam, bool skipBusListeners);

 signals:
  void messageReceived(quint32 id, quint32 wParam, quint32 lParam);

 private slots:
  void OnBusMessage(const QDBusMessage& message);

 private:
  bool m_onBus = false;
};

}  // namespace platform
