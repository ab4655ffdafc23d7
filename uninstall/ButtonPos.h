#pragma once

#include <QRect>
#include <QString>

// One place of the uninstaller's window, read from a "BUTTONPOS" value of its list
// file: "font height,left,top,width,height,font face,flag".
struct ButtonPos {
  int fontHeight = 0;
  QRect rect;  // left, top, width, height in window coordinates
  QString face;
  bool flag = false;  // read and kept; it changes nothing

  // Reads VALUE field by field as the list files have always been read: the font
  // height up to the first comma, then four integers, the face between the last two
  // commas (so a value without its seventh field takes the height as face), the flag
  // true when the text after the first comma holds "TRUE". Missing numbers read as 0.
  static ButtonPos Parse(const QString& value);
};

// Where the closing page's one button goes: with BUTTON's size and top, centred under
// the page text's place TEXT (in a window WINDOWWIDTH wide when the text has no
// place), so that the OK button does not stay where No stood, right of centre. An
// empty BUTTON stays empty.
QRect ClosingButtonRect(const QRect& text, const QRect& button, int windowWidth);

// TEXT with every four-character sequence backslash r backslash n turned into a line
// break, as the list file writes line breaks in its single-line values.
QString ExpandLineBreaks(const QString& text);
