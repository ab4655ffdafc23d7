#pragma once

// The parts of a skinned scroll bar. Each part's code is the scroll request the bar
// sends for it (line up/left, line down/right, page up, page down, thumb tracking).
enum ScrollBarPart : int {
  kScrollPartNone = -1,
  kScrollPartLineUp = 0,
  kScrollPartLineDown = 1,
  kScrollPartPageUp = 2,
  kScrollPartPageDown = 3,
  kScrollPartThumb = 5,
};

// The scroll requests a bar or a list handles (the platform's scroll codes).
enum ScrollRequest : int {
  kScrollLineUp = 0,
  kScrollLineDown = 1,
  kScrollPageUp = 2,
  kScrollPageDown = 3,
  kScrollThumbPosition = 4,
  kScrollThumbTrack = 5,
  kScrollTop = 6,
  kScrollBottom = 7,
  kScrollEnd = 8,
};

// The scroll state a bar keeps itself. The tracking position is -1 unless the thumb
// is being dragged.
struct ScrollRange {
  int min = 0;
  int max = 0;
  int page = 0;
  int pos = 0;
  int trackPos = -1;
};

// The highest position the thumb can reach: maximum - minimum - page + 1 (never below
// the minimum).
int ScrollMaxPosition(const ScrollRange& range);

// Where everything lies along a bar of `length` pixels drawn with square tiles of
// `tile` pixels. Positions are offsets from the bar's start.
struct ScrollBarGeometry {
  int arrowLength = 0;  // each arrow
  int trackLength = 0;  // between the arrows
  int thumbStart = 0;
  int thumbLength = 0;  // 0: no thumb

  // The part at `along` pixels from the start of the bar.
  ScrollBarPart HitTest(int along, int length) const;
};

ScrollBarGeometry ComputeScrollBarGeometry(int length, int tile, const ScrollRange& range);

// The position reached by dragging the thumb `delta` pixels from where a drag began at
// `startPosition`, kept within minimum ... ScrollMaxPosition.
int ScrollDragPosition(const ScrollRange& range, const ScrollBarGeometry& geometry, int startPosition,
                       int delta);

// What a repeat tick of a held part does: stop at the end of the range (arrows) or
// once the thumb has reached the cursor (track); skip the tick while the cursor is
// outside the pressed part; else send the part's request again.
enum class ScrollRepeat { kSend, kSkip, kStop };
ScrollRepeat ScrollRepeatStep(ScrollBarPart pressedPart, ScrollBarPart cursorPart, const ScrollRange& range);
