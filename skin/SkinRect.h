#pragma once

#include <QRect>
#include <QString>
#include <QStringView>

// A control's place in its window's client area, read from a position entry.
struct SkinRect {
  qint32 left = 0;
  qint32 top = 0;
  qint32 right = 0;
  qint32 bottom = 0;
  QString label;
  qint32 value = 0;

  friend bool operator==(const SkinRect&, const SkinRect&) = default;
};

// Reads a position entry "name, x, y, w, h[, ..., label, value]". The name is for
// people editing the file and is skipped. right = x + w and bottom = y + h; value is
// the number in the last field (0 if it is none) and label the field before it, so
// with exactly five fields they hold w (as text) and h. An entry with fewer than
// five fields gives an empty rectangle.
SkinRect ParseSkinRect(QStringView entry);

// The rectangle as Qt holds it: at (left, top), right - left wide and bottom - top high.
// An entry whose right or bottom lies before its left or top gives an empty rectangle
// at its corner, never a reversed one (which Qt would treat as the mirrored area).
QRect ToQRect(const SkinRect& rect);
