#pragma once

#include <QString>
#include <QStringView>

class QPainter;

// Drawing texts whose content comes from the strings document and whose place, font
// and colour come from the buttons document.

// Text format flags, with the values of the skin platform's text drawing flags.
enum SkinTextFlag : int {
  kTextLeft = 0x0,
  kTextCentre = 0x1,
  kTextRight = 0x2,
  kTextVCentre = 0x4,
  kTextBottom = 0x8,
  kTextWordBreak = 0x10,
  kTextSingleLine = 0x20,
  kTextEndEllipsis = 0x8000,
};
// What the popups use: one centred line, cut with an ellipsis.
inline constexpr int kPopupTextFormat = kTextCentre | kTextVCentre | kTextSingleLine | kTextEndEllipsis;

// Draws TEXT into the rectangle of the buttons-document entry SECTION/KEY. The four
// characters \r\n in TEXT are a line break. The entry's FONT and SIZE (with WEIGHT,
// 400 when absent) choose the font when both are given, its COLOR (0x00BBGGRR,
// decimal) the colour; otherwise the painter's font and pen are used. Nothing is
// drawn without an entry.
void DrawSkinTextAt(QStringView section, QStringView key, QPainter& painter, const QString& text, int flags);

// Draws the strings document's SECTION/KEY at the entry of the same section and key.
void DrawSkinText(QStringView section, QStringView key, QPainter& painter, int flags);

// The caption of a main-menu command (4096 ... 4101) from the strings document's
// FUNC_LIST section; empty for any other id.
QString MenuItemCaption(int commandId);
