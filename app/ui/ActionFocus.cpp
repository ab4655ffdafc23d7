/*
 * ActionStarted records whether the focus is inside the panel, and Rest and HandTo move the focus
 * only when it was.
 */
#include "app/ui/ActionFocus.h"

#include <QApplication>

ActionFocus::ActionFocus(QWidget* panel, QWidget* resting) : m_pPanel(panel), m_pResting(resting) {}

void ActionFocus::ActionStarted() {
  QWidget* focused = QApplication::focusWidget();
  // False when the panel or the focused widget is missing, so later calls do nothing.
  m_bKeyboardInPanel = m_pPanel != nullptr && focused != nullptr && m_pPanel->isAncestorOf(focused);
}

void ActionFocus::Rest() {
  if (m_bKeyboardInPanel && m_pResting != nullptr) {
    m_pResting->setFocus(Qt::OtherFocusReason);
  }
}

void ActionFocus::HandTo(std::initializer_list<QWidget*> controls) {
  if (!m_bKeyboardInPanel) {
    return;
  }
  for (QWidget* control : controls) {
    if (control != nullptr && control->isVisible() && control->isEnabled()) {
      // The Tab reason: the keyboard is in use, so the control shows the focus ring.
      control->setFocus(Qt::TabFocusReason);
      return;
    }
  }
  Rest();
}
