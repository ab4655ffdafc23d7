#include "app/ui/InputGate.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

bool IsUserInput(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
      return true;
    case QEvent::Close:
      // The window system's close button; a close the program asks for itself (the
      // bus's Close request) goes on.
      return event.spontaneous();
    default:
      return false;
  }
}

}  // namespace

InputGate::InputGate(QWidget* open) : m_pOpen(open) {
  QCoreApplication::instance()->installEventFilter(this);
}

InputGate::~InputGate() { QCoreApplication::instance()->removeEventFilter(this); }

bool InputGate::eventFilter(QObject* watched, QEvent* event) {
  // Input reaches a window first and its widgets after; it is judged at the widget.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || !IsUserInput(*event)) {
    return false;
  }
  return m_pOpen == nullptr || (widget != m_pOpen && !m_pOpen->isAncestorOf(widget));
}
