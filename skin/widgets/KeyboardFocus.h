#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class CBtnMenu;
class QWidget;

// Sets the Tab order of the controls under ROOT that take the keyboard's focus to their
// reading order on screen (ReadingOrder), hidden ones included, so that Tab and
// Shift+Tab walk a window top to bottom and left to right whatever order the controls
// were made in.
void SortTabOrder(QWidget* root);

// The keyboard for a list popup laid into a panel (the device rows): the list is one stop
// of the Tab chain; the arrows, Page Up, Page Down, Home and End move its current row
// (the owner's SELECT, which selects and scrolls) and Space acts on the current row (the
// owner's ACTIVATE). While the list has the focus the current row shows the focus ring.
class ListKeyboard : public QObject {
  Q_OBJECT

 public:
  using RowAction = std::function<void(int row)>;
  ListKeyboard(CBtnMenu* list, RowAction select, RowAction activate);

  // Puts the ring on the current row's slot and tells screen readers; for the owner,
  // after the current row changed.
  void CurrentRowChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateRing();

  QPointer<CBtnMenu> m_pList;
  RowAction m_select;
  RowAction m_activate;
};

// The keyboard for an open list popup (a menu): its rows take the focus, Up and Down
// move between the enabled rows and scroll at the ends, Home and End go to the first and
// last one, Space chooses the focused row (through the row's own button), and Escape
// closes the popup through the owner's CLOSE. Owned by the menu.
class MenuKeyboard : public QObject {
  Q_OBJECT

 public:
  MenuKeyboard(CBtnMenu* menu, std::function<void()> close);

  // Gives ROW, or the next enabled row after it, the keyboard's focus (a menu opened
  // from the keyboard), scrolled into sight.
  void FocusRow(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Focuses the next enabled row from ROW in DIRECTION (+1, -1), scrolling it into sight.
  bool FocusRowFrom(int row, int direction);
  int FocusedRow() const;

  CBtnMenu* m_pMenu;
  std::function<void()> m_close;
};
