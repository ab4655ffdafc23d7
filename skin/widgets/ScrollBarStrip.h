#pragma once

#include <QImage>
#include <QRect>

// The two tones of the strips: light for lists on light cards, dark for lists drawn
// on a dark surface.
enum class ScrollBarTone { kLight, kDark };

// The picture strips a skinned scroll bar is drawn from: 9 equal columns by 3 equal
// rows. The program carries three of them, named by resource id: 131 (26-px tiles),
// 134 (18-px) and 133 (13-px).
struct ScrollBarStrip {
  static constexpr int kColumns = 9;
  static constexpr int kRows = 3;
  static constexpr int kDefaultResourceId = 131;

  // Columns of a vertical bar; a horizontal bar uses the same four plus kHorizontal.
  static constexpr int kArrowUp = 0;
  static constexpr int kArrowDown = 1;
  static constexpr int kThumb = 2;
  static constexpr int kTrack = 3;
  static constexpr int kHorizontal = 4;

  static constexpr int kRowNormal = 0;
  static constexpr int kRowHover = 1;
  static constexpr int kRowPressed = 2;

  // The strip carried as RESOURCEID in TONE; an id the program does not carry gives
  // the default strip (131) of that tone, as a skin without "SCROLL_BAR_ID" does.
  static QImage Load(int resourceId, ScrollBarTone tone = ScrollBarTone::kLight);

  // The tile of a strip of STRIPSIZE at COLUMN and ROW.
  static QRect Tile(QSize stripSize, int column, int row);
};
