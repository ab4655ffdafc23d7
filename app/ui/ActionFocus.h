#pragma once

#include <QPointer>
#include <QWidget>

#include <initializer_list>

// Keeps the keyboard in a panel while an action changes the panel's buttons under the
// focus. Qt hands the focus of a button that is disabled or hidden to the next control
// that takes it, which is the main window's first button while all of the panel's are
// disabled: a keyboard user would be thrown out of the panel, and a screen reader would
// announce that button instead of what the action did. Nothing happens for an action
// that began with the focus elsewhere (a mouse click never moves the focus).
class ActionFocus {
 public:
  // PANEL holds the controls; RESTING (its progress bar) holds the focus while no control
  // can have it.
  ActionFocus(QWidget* panel, QWidget* resting);

  // At the start of an action: notes whether the keyboard is in the panel.
  void ActionStarted();
  // Before controls under the focus are disabled or hidden: the focus rests.
  void Rest();
  // The first of CONTROLS that is shown and enabled takes the focus; the focus rests
  // when none is.
  void HandTo(std::initializer_list<QWidget*> controls);

 private:
  QPointer<QWidget> m_pPanel;
  QPointer<QWidget> m_pResting;
  bool m_bKeyboardInPanel = false;
};
