/*
 * Maps a scroll range to pixel positions along a bar, and maps pointer positions and drags back to
 * parts and positions. ComputeScrollBarGeometry lays out the arrows, track and thumb. HitTest,
 * ScrollDragPosition and ScrollRepeatStep then read a geometry computed from the same range and
 * length.
 */
#include "skin/widgets/ScrollBarGeometry.h"

#include <algorithm>

int ScrollMaxPosition(const ScrollRange& range) {
  // Example: min 0, max 99 and page 10 give 90; a page that covers the whole range falls to the
  // floor at min.
  return std::max(range.min, range.max - range.min - range.page + 1);
}

ScrollBarGeometry ComputeScrollBarGeometry(int length, int tile, const ScrollRange& range) {
  ScrollBarGeometry geometry;
  length = std::max(0, length);
  // A bar too short for two whole arrows is split between them, with no track or thumb: length 30
  // and tile 16 give arrows of 15.
  if (length < 2 * tile) {
    geometry.arrowLength = length / 2;
    geometry.thumbStart = geometry.arrowLength;
    return geometry;
  }
  geometry.arrowLength = tile;
  geometry.trackLength = length - 2 * tile;
  const int track = geometry.trackLength;
  const int span = range.max - range.min + 1;
  if (track > 3 && span > 0 && span != range.page) {
    // A page larger than the range would give a thumb longer than its track.
    geometry.thumbLength = std::clamp(range.page * track / span, 4, track);
  }
  const int position = range.trackPos >= 0 ? range.trackPos : range.pos;
  const int steps = range.max - range.min - range.page + 1;
  const int room = track - geometry.thumbLength;
  if (steps > 0) {
    // The position maps linearly onto the free room: room 180, 90 steps and position 45 give tile
    // + 90.
    geometry.thumbStart = tile + room * std::clamp(position - range.min, 0, steps) / steps;
  } else {
    // With nothing to scroll, the thumb sits centred in the track.
    geometry.thumbStart = tile + room / 2;
  }
  return geometry;
}

ScrollBarPart ScrollBarGeometry::HitTest(int along, int length) const {
  if (along < 0 || along >= length) {
    return kScrollPartNone;
  }
  if (along < arrowLength) {
    return kScrollPartLineUp;
  }
  if (along >= length - arrowLength) {
    return kScrollPartLineDown;
  }
  if (along < thumbStart) {
    return kScrollPartPageUp;
  }
  if (along < thumbStart + thumbLength) {
    return kScrollPartThumb;
  }
  return kScrollPartPageDown;
}

int ScrollDragPosition(const ScrollRange& range, const ScrollBarGeometry& geometry, int startPosition,
                       int delta) {
  const int room = geometry.trackLength - geometry.thumbLength;
  const int steps = range.max - range.min - range.page + 1;
  int position = startPosition;
  if (room > 0) {
    // Pixels convert to positions by the same steps-to-room ratio as the layout. A track with no
    // room leaves the start position.
    position += delta * steps / room;
  }
  return std::clamp(position, range.min, ScrollMaxPosition(range));
}

ScrollRepeat ScrollRepeatStep(ScrollBarPart pressedPart, ScrollBarPart cursorPart, const ScrollRange& range) {
  switch (pressedPart) {
    case kScrollPartLineUp:
      if (range.pos <= range.min) {
        return ScrollRepeat::kStop;
      }
      break;
    case kScrollPartLineDown:
      if (range.pos >= ScrollMaxPosition(range)) {
        return ScrollRepeat::kStop;
      }
      break;
    case kScrollPartPageUp:
    case kScrollPartPageDown:
      // A held track stops repeating once the thumb is under the cursor.
      if (cursorPart == kScrollPartThumb) {
        return ScrollRepeat::kStop;
      }
      break;
    default:
      return ScrollRepeat::kStop;
  }
  return cursorPart == pressedPart ? ScrollRepeat::kSend : ScrollRepeat::kSkip;
}
