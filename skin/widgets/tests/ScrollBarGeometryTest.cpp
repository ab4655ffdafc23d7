/*
 * Checks the scroll bar arithmetic without any widget. ComputeScrollBarGeometry turns a bar
 * length, an arrow tile length and a ScrollRange into arrow, track and thumb lengths and a thumb
 * start. HitTest, ScrollDragPosition and ScrollRepeatStep then take that geometry or range to find
 * the part under a point, the position a drag reaches and what a held button does next. Going by
 * the cases, a ScrollRange reads as minimum, maximum, page, position and a tracking position that
 * is -1 when no drag is under way.
 */
#include <gtest/gtest.h>

#include "skin/widgets/ScrollBarGeometry.h"

namespace {

// A list of 20 items with a page of 6: positions 0 ... 14.
ScrollRange TwentyItems(int position = 0) { return ScrollRange{0, 19, 6, position, -1}; }

// With a 200-px bar and 26-px arrows the track is 200 - 2 * 26 = 148 px, and the thumb takes the
// page's share of the 20 items: 148 * 6 / 20 = 44.4, so 44. A 55-px bar leaves a 3-px track, too
// short for a thumb, while a page of 1 in 10000 items is held at 4 px.
TEST(ScrollBarGeometry, ThumbLengthFollowsThePageShareOfTheTrack) {
  const struct {
    const char* name;
    int length;
    int tile;
    ScrollRange range;
    int track;
    int thumb;
  } cases[] = {
      {"twenty items, page 6, 200 px, 26-px tiles", 200, 26, TwentyItems(), 148, 44},
      {"page equal to the range has no thumb", 200, 26, {0, 5, 6, 0, -1}, 148, 0},
      {"a track of 3 px has no thumb", 55, 26, TwentyItems(), 3, 0},
      {"a tiny page keeps a 4-px thumb", 200, 26, {0, 9999, 1, 0, -1}, 148, 4},
      {"a page larger than the range fills the track", 200, 26, {0, 2, 6, 0, -1}, 148, 148},
      {"a bar shorter than two tiles is all arrows", 40, 26, TwentyItems(), 0, 0},
  };
  for (const auto& c : cases) {
    const ScrollBarGeometry geometry = ComputeScrollBarGeometry(c.length, c.tile, c.range);
    EXPECT_EQ(geometry.trackLength, c.track) << c.name;
    EXPECT_EQ(geometry.thumbLength, c.thumb) << c.name;
  }
  // A bar shorter than two tiles splits its length between the arrows: 40 / 2 = 20 each.
  EXPECT_EQ(ComputeScrollBarGeometry(40, 26, TwentyItems()).arrowLength, 20);
}

TEST(ScrollBarGeometry, ThumbStartsAtItsShareOfTheFreeTrack) {
  // The thumb starts after the 26-px arrow and moves over the free track, 148 - 44 = 104 px, in 14
  // steps (20 items less a page of 6), so position 7 starts at 26 + 52 = 78.
  EXPECT_EQ(ComputeScrollBarGeometry(200, 26, TwentyItems(0)).thumbStart, 26);
  EXPECT_EQ(ComputeScrollBarGeometry(200, 26, TwentyItems(7)).thumbStart, 26 + 104 * 7 / 14);
  // The last position puts the thumb end at 130 + 44 - 1 = 173, right against the down arrow at
  // 174.
  EXPECT_EQ(ComputeScrollBarGeometry(200, 26, TwentyItems(14)).thumbStart, 26 + 104);
  // While dragging, the tracking position decides.
  EXPECT_EQ(ComputeScrollBarGeometry(200, 26, {0, 19, 6, 0, 14}).thumbStart, 130);
  // No steps to take: the thumb sits in the middle of its track.
  EXPECT_EQ(ComputeScrollBarGeometry(200, 26, {0, 2, 6, 0, -1}).thumbStart, 26);
  // Six items with a page of 6 give no thumb, so its start is the middle of the track: 26 + 74 =
  // 100; the three-item range before it fills the track and starts at 26.
  EXPECT_EQ(ComputeScrollBarGeometry(200, 26, {0, 5, 6, 0, -1}).thumbStart, 26 + 148 / 2);
}

TEST(ScrollBarGeometry, HitTestFindsEveryPart) {
  // Points before 0 or at the bar length and beyond belong to no part; between the arrows and the
  // thumb the track pages up or down.
  const ScrollBarGeometry top = ComputeScrollBarGeometry(200, 26, TwentyItems(0));   // thumb 26 ... 69
  const ScrollBarGeometry end = ComputeScrollBarGeometry(200, 26, TwentyItems(14));  // thumb 130 ... 173
  const struct {
    const ScrollBarGeometry* geometry;
    int along;
    ScrollBarPart part;
  } cases[] = {
      {&top, -1, kScrollPartNone},      {&top, 0, kScrollPartLineUp},     {&top, 25, kScrollPartLineUp},
      {&top, 26, kScrollPartThumb},     {&top, 69, kScrollPartThumb},     {&top, 70, kScrollPartPageDown},
      {&top, 173, kScrollPartPageDown}, {&top, 174, kScrollPartLineDown}, {&top, 199, kScrollPartLineDown},
      {&top, 200, kScrollPartNone},     {&end, 129, kScrollPartPageUp},   {&end, 130, kScrollPartThumb},
      {&end, 173, kScrollPartThumb},    {&end, 174, kScrollPartLineDown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.geometry->HitTest(c.along, 200), c.part) << "at " << c.along;
  }
}

// The free track is 104 px for 14 steps, so 52 px of drag moves 7 steps.
TEST(ScrollBarGeometry, DraggingMovesByTheTrackScaleAndStopsAtTheLastPage) {
  const ScrollRange range = TwentyItems(0);
  const ScrollBarGeometry geometry = ComputeScrollBarGeometry(200, 26, range);  // 104 px for 14 steps
  EXPECT_EQ(ScrollDragPosition(range, geometry, 0, 52), 7);
  // Ten pixels back is 10 * 14 / 104, about 1.35 steps, and moves from 3 to 2.
  EXPECT_EQ(ScrollDragPosition(range, geometry, 3, -10), 3 - 1);
  // Drags past either end are clamped to 0 and to the last page, 20 - 6 = 14.
  EXPECT_EQ(ScrollDragPosition(range, geometry, 0, 1000), 14);
  EXPECT_EQ(ScrollDragPosition(range, geometry, 5, -1000), 0);
  // A thumb that fills its track cannot be dragged.
  const ScrollRange full{0, 2, 6, 0, -1};
  // With no free track the drag has no scale, and the position stays where it was.
  EXPECT_EQ(ScrollDragPosition(full, ComputeScrollBarGeometry(200, 26, full), 0, 50), 0);
}

// A held button sends while the cursor is on the pressed part and the position can still move that
// way. It waits (kSkip) when the cursor is elsewhere, and stops at position 0 for the up arrow, at
// 14 for the down arrow, when the thumb reaches the cursor, or when nothing is pressed.
TEST(ScrollBarGeometry, RepeatStopsAtTheEndsAndWaitsWhileTheCursorIsAway) {
  const struct {
    const char* name;
    ScrollBarPart pressed;
    ScrollBarPart cursor;
    int position;
    ScrollRepeat step;
  } cases[] = {
      {"down arrow held", kScrollPartLineDown, kScrollPartLineDown, 3, ScrollRepeat::kSend},
      {"down arrow at the last page", kScrollPartLineDown, kScrollPartLineDown, 14, ScrollRepeat::kStop},
      {"down arrow, cursor moved off", kScrollPartLineDown, kScrollPartPageDown, 3, ScrollRepeat::kSkip},
      {"up arrow at the top", kScrollPartLineUp, kScrollPartLineUp, 0, ScrollRepeat::kStop},
      {"up arrow held", kScrollPartLineUp, kScrollPartLineUp, 1, ScrollRepeat::kSend},
      {"track held", kScrollPartPageDown, kScrollPartPageDown, 3, ScrollRepeat::kSend},
      {"thumb reached the cursor", kScrollPartPageDown, kScrollPartThumb, 8, ScrollRepeat::kStop},
      {"thumb passed the cursor", kScrollPartPageUp, kScrollPartPageDown, 8, ScrollRepeat::kSkip},
      {"nothing pressed", kScrollPartNone, kScrollPartLineDown, 3, ScrollRepeat::kStop},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScrollRepeatStep(c.pressed, c.cursor, TwentyItems(c.position)), c.step) << c.name;
  }
}

}  // namespace
