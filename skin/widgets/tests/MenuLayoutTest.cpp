/*
 * Checks the arithmetic of a scrolling list menu against hand-worked numbers. It covers visible
 * rows and row height, the top index after a scroll request or a selection, and the slot, arrow
 * and scroll-bar rectangles. It also covers where a sub-list opens and how it is pulled back onto
 * the screen.
 */
#include <gtest/gtest.h>

#include "skin/widgets/MenuLayout.h"
#include "skin/widgets/ScrollBarGeometry.h"

namespace {

// A configured -1 shows every item, and a configured 6 is capped by the item count. With zero
// items, though, 6 is kept while -1 gives 0.
TEST(MenuLayout, VisibleCountNeverExceedsTheItems) {
  const struct {
    int configured;
    int items;
    int visible;
  } cases[] = {{-1, 10, 10}, {6, 10, 6}, {6, 3, 3}, {6, 0, 6}, {-1, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(MenuVisibleCount(c.configured, c.items), c.visible) << c.configured << " of " << c.items;
  }
  EXPECT_EQ(MenuItemHeight(-1, 42), 42);
  EXPECT_EQ(MenuItemHeight(30, 42), 30);
}

// With 10 items and 6 visible the largest top is 10 - 6 = 4, so page down, bottom and a thumb at 9
// all stop there. kScrollEnd keeps the current top.
TEST(MenuLayout, ScrollRequestsMoveTheTopIndexWithinTheList) {
  const struct {
    const char* name;
    int request;
    int thumb;
    int top;
    int items;
    int visible;
    int newTop;
  } cases[] = {
      {"page down from the top of ten items, six visible", kScrollPageDown, 0, 0, 10, 6, 4},
      {"page down at the end", kScrollPageDown, 0, 4, 10, 6, 4},
      {"line down at the end", kScrollLineDown, 0, 4, 10, 6, 4},
      {"line down", kScrollLineDown, 0, 2, 10, 6, 3},
      {"line up at the top", kScrollLineUp, 0, 0, 10, 6, 0},
      {"page up past the top", kScrollPageUp, 0, 3, 10, 6, 0},
      {"thumb position", kScrollThumbPosition, 3, 0, 10, 6, 3},
      {"thumb tracking past the end", kScrollThumbTrack, 9, 0, 10, 6, 4},
      {"top", kScrollTop, 0, 3, 10, 6, 0},
      {"bottom", kScrollBottom, 0, 0, 10, 6, 4},
      {"everything fits", kScrollLineDown, 0, 0, 3, 3, 0},
      {"end of scroll keeps the top", kScrollEnd, 0, 2, 10, 6, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScrolledTopIndex(c.request, c.thumb, c.top, c.items, c.visible), c.newTop) << c.name;
  }
  EXPECT_EQ(ClampTopIndex(9, 10, 6), 4);
  EXPECT_EQ(ClampTopIndex(-3, 10, 6), 0);
  EXPECT_EQ(ClampTopIndex(2, 3, 6), 0);
}

// An item below the view lands in the last of 6 slots, so item 8 gives top 8 - 5 = 3. Item 5,
// already within rows 2 to 7, keeps top 2.
TEST(MenuLayout, SelectingAnItemOutOfViewScrollsItToTheLastSlot) {
  EXPECT_EQ(TopIndexShowing(8, 0, 10, 6), 3);
  EXPECT_EQ(TopIndexShowing(2, 0, 10, 6), 0);
  EXPECT_EQ(TopIndexShowing(5, 2, 10, 6), 2);
  EXPECT_EQ(TopIndexShowing(1, 4, 10, 6), 0);
  EXPECT_EQ(TopIndexShowing(9, 0, 10, 6), 4);
}

// Slot 2 sits at y 8 + 2 × 30 = 68 and is 200 - 2 × 5 = 190 wide. The bar spans the 6 × 30 = 180
// slot rows at x 200 - 26.
TEST(MenuLayout, SlotsArrowsAndBarFollowTheOffsets) {
  MenuLayoutInput input;
  input.normalPicture = QSize(200, 300);
  input.itemHeight = 30;
  input.visibleCount = 6;
  input.offsetX = 5;
  input.offsetY = 8;
  MenuGeometry plain = ComputeMenuGeometry(input);
  EXPECT_EQ(plain.popup, QSize(200, 300));
  EXPECT_FALSE(plain.stretch);
  EXPECT_EQ(plain.SlotRect(0), QRect(5, 8, 190, 30));
  EXPECT_EQ(plain.SlotRect(2), QRect(5, 68, 190, 30));
  EXPECT_EQ(plain.ScrollBarRect(26), QRect(174, 8, 26, 180));
  EXPECT_TRUE(plain.arrowDown.isEmpty());

  input.arrowUpHeight = 20;
  input.arrowDownHeight = 24;
  input.stretch = true;
  // Stretching makes the height 180 + 2 × 8 plus both arrows, and the up arrow pushes slot 0 down
  // to y 8 + 20 = 28.
  const MenuGeometry stretched = ComputeMenuGeometry(input);
  EXPECT_EQ(stretched.popup, QSize(200, 180 + 16 + 44));
  EXPECT_TRUE(stretched.stretch);
  EXPECT_EQ(stretched.SlotRect(0), QRect(5, 28, 190, 30));
  EXPECT_EQ(stretched.arrowDown, QRect(5, 208, 190, 24));
  EXPECT_EQ(stretched.ScrollBarRect(18), QRect(182, 28, 18, 180));

  // A stretch to the picture's own height changes nothing.
  input.arrowUpHeight = 0;
  input.arrowDownHeight = 0;
  input.normalPicture = QSize(200, 196);
  EXPECT_FALSE(ComputeMenuGeometry(input).stretch);
}

TEST(MenuLayout, SubListOpensBesideItsItemAndStaysOnScreen) {
  EXPECT_EQ(SubListAnchor(QPoint(100, 50), 200, 20, 3, 30), QPoint(300, 160));

  const struct {
    const char* name;
    int subItems;
    int configured;
    int visible;
    int slot;
    int rows;
  } rows[] = {
      {"opener shows all items", 5, -1, 7, 0, 4},
      {"opener shows fewer rows than the sub-list has", 5, 3, 3, 0, 3},
      {"opener shows more rows than the sub-list has", 5, 6, 6, 0, 4},
      {"ninth slot takes one more", 5, 3, 3, 8, 4},
  };
  for (const auto& c : rows) {
    EXPECT_EQ(SubListRowCount(c.subItems, c.configured, c.visible, c.slot), c.rows) << c.name;
  }

  // A list passing x 1366 moves left by 400, and one whose 4 × 30 rows pass y 768 moves up by 120.
  // One ending exactly at both edges stays where it is.
  const QSize screen(1366, 768);
  EXPECT_EQ(CorrectSubListAnchor(QPoint(300, 100), screen, 200, 200, 4, 30), QPoint(300, 100));
  EXPECT_EQ(CorrectSubListAnchor(QPoint(1200, 100), screen, 200, 200, 4, 30), QPoint(800, 100));
  EXPECT_EQ(CorrectSubListAnchor(QPoint(300, 700), screen, 200, 200, 4, 30), QPoint(300, 580));
  EXPECT_EQ(CorrectSubListAnchor(QPoint(1166, 648), screen, 200, 200, 4, 30), QPoint(1166, 648));
}

}  // namespace
