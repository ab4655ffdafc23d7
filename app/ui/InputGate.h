#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// While it lives, mouse, keyboard, wheel and touch input and the window system's close
// requests reach only OPEN (and its children): the rest of the program waits as behind a
// modal window, yet the one control stays usable. Painting, timers and the bus go on.
class InputGate : public QObject {
 public:
  explicit InputGate(QWidget* open);
  ~InputGate() override;
  InputGate(const InputGate&) = delete;
  InputGate& operator=(const InputGate&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> m_pOpen;
};
