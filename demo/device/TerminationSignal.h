#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into the Qt signal received on the event loop, so that the
// program ends through its normal shutdown (bus names released, objects destroyed)
// instead of being cut off inside the handler. One per process.
class TerminationSignal : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignal(QObject* parent = nullptr);
  ~TerminationSignal() override;
  TerminationSignal(const TerminationSignal&) = delete;
  TerminationSignal& operator=(const TerminationSignal&) = delete;

  // False when the handlers could not be installed.
  bool IsInstalled() const { return m_notifier != nullptr; }

 signals:
  void received(int signalNumber);

 private:
  void OnReadable();

  QSocketNotifier* m_notifier = nullptr;
};
