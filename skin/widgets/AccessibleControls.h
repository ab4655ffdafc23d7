#pragma once

#include <QString>

#include <functional>
#include <optional>

class CBtnMenu;
class QWidget;

// Makes the skinned controls known to screen readers (through Qt's accessibility, which
// on Linux speaks AT-SPI). Installed once per program; the first image button does it.
//  - skinned windows and panels: only the controls they show, never a hidden control
//    or a layer that only paints over them;
//  - image buttons: a button (a check box in toggle mode, a menu item in a menu, text
//    when it only shows a caption) named by its caption or by the skin's ACCESSIBLE
//    text for its key; a hidden or disabled button offers no action;
//  - a list popup that is a window of its own: a popup menu of its rows;
//  - a list popup laid into a panel: a list with one item per row, all of them, also
//    those scrolled out of sight (not showing, nor their switches, while out of sight),
//    the current one selected; its scroll bar stands beside it, named after the list,
//    its value the first row in sight;
//  - the slider and the busy popup: progress bars with their value;
//  - a line a window paints itself (SetAccessibleStatusLine): a status bar.
// Lists, menus and the slider are named by the ACCESSIBLE text of their object name,
// which is their skin key.
void InstallSkinAccessibility();

// A two-state switch inside each row of LIST (the device rows' link switch): NAME is its
// name, STATE the state of a row's switch (nothing: the row has none), TOGGLE flips it.
struct ListRowSwitch {
  QString name;
  std::function<std::optional<bool>(int row)> state;
  std::function<void(int row)> toggle;
};
void SetListRowSwitch(CBtnMenu* list, ListRowSwitch rowSwitch);

// MENU, a list popup that is a window of its own, was opened by OPENER (a button): screen
// readers find the open menu as the opener's child, as they find a menu button's menu
// (popups are no children of the application).
void SetMenuOpener(CBtnMenu* menu, QWidget* opener);

// Tells screen readers that ROW is now the current row of LIST: selected, and focused
// while the list has the focus.
void NotifyListCurrentRow(CBtnMenu* list, int row);

// Makes WIDGET a progress bar for screen readers (a program's own bar, the installer's),
// its value and range read by VALUE, MINIMUM and MAXIMUM whenever they are asked for.
void SetAccessibleProgress(QWidget* widget, std::function<int()> value, std::function<int()> minimum,
                           std::function<int()> maximum);

// Makes WINDOW, a program's main window, a frame for screen readers rather than a dialog:
// they announce it as the program's window and look for its status bar there. Call it
// before anything asks for the window's accessible object.
void SetAccessibleMainWindow(QWidget* window);
// Makes PANEL, a skinned dialog laid into a window, a panel for screen readers rather than
// a dialog of its own. The same rule for the time of the call.
void SetAccessiblePanel(QWidget* panel);

// Makes WIDGET, which stands where its window paints a line of state, that window's status
// bar for screen readers (the place their "read the status bar" command looks). Its name
// is the line: setAccessibleName on each change tells them.
void SetAccessibleStatusLine(QWidget* widget);

// Keeps WINDOW, which is shown only to run its work and never appears on screen (the
// download dialog), out of screen readers' way: it reads as invisible, with nothing in it.
void SetAccessibleUnseen(QWidget* window);

// Tells screen readers that a value shown by WIDGET (a progress bar) changed.
void NotifyValueChanged(QWidget* widget, int value);
