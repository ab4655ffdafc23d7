/*
 * Gives skinned windows keyboard access: a Tab chain in reading order, a list that is one Tab stop
 * and is moved by keys, and menu rows walked with the arrows. ListKeyboard and MenuKeyboard are
 * event filters parented to their widget, so they are deleted with it. ListKeyboard changes rows
 * through the owner's callbacks and reports each change to screen readers. MenuKeyboard moves the
 * focus among the menu's slot buttons and scrolls the menu so that the row is shown.
 */
#include "skin/widgets/KeyboardFocus.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <vector>

#include "skin/widgets/AccessibleControls.h"
#include "skin/widgets/CBitmapListBtn.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/MenuLayout.h"
#include "skin/widgets/ReadingOrder.h"

void SortTabOrder(QWidget* root) {
  std::vector<QWidget*> controls;
  std::vector<QRect> places;
  const QWidget* window = root->window();
  for (QWidget* child : root->findChildren<QWidget*>()) {
    // Controls in child windows and controls without the Tab bit in their focus policy are left
    // out. Places are in window coordinates, so controls under different parents compare.
    if (child->window() != window || !(child->focusPolicy() & Qt::TabFocus)) {
      continue;
    }
    controls.push_back(child);
    places.push_back(QRect(child->mapTo(window, QPoint(0, 0)), child->size()));
  }
  const std::vector<int> order = ReadingOrder(places);
  // ReadingOrder gives indices into CONTROLS and each consecutive pair is chained, so fewer than
  // two controls change nothing.
  for (size_t i = 1; i < order.size(); ++i) {
    QWidget::setTabOrder(controls[size_t(order[i - 1])], controls[size_t(order[i])]);
  }
}

ListKeyboard::ListKeyboard(CBtnMenu* list, RowAction select, RowAction activate)
    : QObject(list), m_pList(list), m_select(std::move(select)), m_activate(std::move(activate)) {
  list->setFocusPolicy(Qt::TabFocus);
  // The rows are the list's, not stops of their own.
  for (QWidget* child : list->findChildren<QWidget*>()) {
    child->setFocusPolicy(Qt::NoFocus);
  }
  // Only the list is filtered, so its keys arrive while the list itself holds the focus.
  list->installEventFilter(this);
}

void ListKeyboard::CurrentRowChanged() {
  UpdateRing();
  if (m_pList != nullptr) {
    NotifyListCurrentRow(m_pList, m_pList->SelectedIndex());
  }
}

void ListKeyboard::UpdateRing() {
  // The list may already be deleted, and the QPointer then reads null.
  if (m_pList == nullptr) {
    return;
  }
  // The ring marks the row, so that it moves with the row when the wheel scrolls the list.
  m_pList->SetRingedRow(m_pList->hasFocus() ? m_pList->SelectedIndex() : -1);
}

bool ListKeyboard::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_pList) {
    return false;
  }
  switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      // Focus in puts the ring on the current row and focus out clears it to -1; the event still
      // goes on to the list.
      CurrentRowChanged();
      return false;
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      const int current = m_pList->SelectedIndex();
      if (key->key() == Qt::Key_Space) {
        // Space acts once per press, not on auto-repeat, and only when there is a current row; the
        // key is taken in every case.
        if (current >= 0 && !key->isAutoRepeat()) {
          m_activate(current);
        }
        return true;
      }
      const int row =
          ListIndexAfterKey(key->key(), current, int(m_pList->Items().size()), m_pList->VisibleCount());
      // A negative row means the key is not a list key, so it passes on.
      if (row < 0) {
        return false;
      }
      // A key that yields the current row is still taken, but selects nothing.
      if (row != current) {
        m_select(row);
        CurrentRowChanged();
      }
      return true;
    }
    default:
      return false;
  }
}

MenuKeyboard::MenuKeyboard(CBtnMenu* menu, std::function<void()> close)
    : QObject(menu), m_pMenu(menu), m_close(std::move(close)) {
  menu->installEventFilter(this);
  // Each slot button is filtered too, since the focus sits on the buttons and their keys arrive
  // there.
  for (int slot = 0; slot < menu->SlotCount(); ++slot) {
    menu->SlotButton(slot)->installEventFilter(this);
  }
  // The arrow buttons and the bar scroll for the mouse; the keyboard scrolls by rows.
  for (QWidget* child : menu->findChildren<QWidget*>()) {
    if (qobject_cast<CBitmapListBtn*>(child) == nullptr) {
      child->setFocusPolicy(Qt::NoFocus);
    }
  }
}

void MenuKeyboard::FocusRow(int row) {
  // A list popup that is a window of its own hears keys only while it is active.
  m_pMenu->activateWindow();
  // Searches forward from ROW (at least 0), then backward from the row before it. Example: with
  // six rows and rows 4 and 5 disabled, FocusRow(4) finds nothing forward and focuses row 3.
  if (!FocusRowFrom(std::max(0, row), +1)) {
    FocusRowFrom(row - 1, -1);
  }
}

int MenuKeyboard::FocusedRow() const {
  for (int slot = 0; slot < m_pMenu->SlotCount(); ++slot) {
    if (m_pMenu->SlotButton(slot)->hasFocus()) {
      // The slot index plus the top index gives the row among the items; -1 when no slot button
      // has the focus.
      return m_pMenu->TopIndex() + slot;
    }
  }
  return -1;
}

bool MenuKeyboard::FocusRowFrom(int row, int direction) {
  const int count = int(m_pMenu->Items().size());
  for (; row >= 0 && row < count; row += direction) {
    // Each row tried is scrolled into sight first, so a walk past disabled rows scrolls as it
    // goes. When no row qualifies, the list stays scrolled to the last row tried.
    m_pMenu->RefreshItems(TopIndexShowing(row, m_pMenu->TopIndex(), count, m_pMenu->VisibleCount()));
    CBitmapListBtn* button = m_pMenu->SlotButton(row - m_pMenu->TopIndex());
    // A row needs a visible, enabled slot button and an enabled item.
    if (button != nullptr && button->isVisible() && button->isEnabled() &&
        m_pMenu->Items()[size_t(row)].bEnabled) {
      button->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  return false;
}

bool MenuKeyboard::eventFilter(QObject* /*watched*/, QEvent* event) {
  if (event->type() != QEvent::KeyPress) {
    return false;
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  const int count = int(m_pMenu->Items().size());
  const int row = FocusedRow();
  switch (key->key()) {
    case Qt::Key_Escape:
      // Posted: the menu may be deleted by CLOSE, which must not happen inside its own
      // event handling.
      QMetaObject::invokeMethod(qApp, m_close, Qt::QueuedConnection);
      return true;
    case Qt::Key_Down:
      // With no row focused, Down starts at the first row and Up at the last.
      FocusRowFrom(row < 0 ? 0 : row + 1, +1);
      return true;
    case Qt::Key_Up:
      FocusRowFrom(row < 0 ? count - 1 : row - 1, -1);
      return true;
    case Qt::Key_Home:
      FocusRowFrom(0, +1);
      return true;
    case Qt::Key_End:
      FocusRowFrom(count - 1, -1);
      return true;
    // Other keys, Space among them, go on to the focused button.
    default:
      return false;
  }
}
