#include <gtest/gtest.h>

#include <Qt>

#include "skin/widgets/ReadingOrder.h"

namespace {

TEST(ReadingOrder, ReadsRowsTopToBottomAndEachRowLeftToRight) {
  const struct {
    const char* name;
    std::vector<QRect> places;
    std::vector<int> order;
  } cases[] = {
      {"nothing", {}, {}},
      {"one row made right to left", {{300, 10, 20, 20}, {200, 10, 20, 20}, {100, 10, 20, 20}}, {2, 1, 0}},
      {"a column made bottom up", {{10, 300, 50, 20}, {10, 200, 50, 20}, {10, 100, 50, 20}}, {2, 1, 0}},
      // The main window: settings and store at the left, minimise and close at the top
      // right, a little higher; the list below, then the action buttons in a row.
      {"main window",
       {{900, 8, 20, 20}, {930, 8, 20, 20}, {20, 12, 120, 30}, {150, 12, 120, 30}, {20, 80, 400, 300},
        {500, 400, 90, 30}, {450, 402, 40, 26}},
       {2, 3, 0, 1, 4, 6, 5}},
      // The short ones share its row: the left column first, then the tall one.
      {"a tall control beside two short ones",
       {{200, 0, 50, 100}, {10, 10, 50, 20}, {10, 60, 50, 20}},
       {1, 2, 0}},
      {"touching but not sharing a row", {{10, 30, 50, 20}, {100, 10, 50, 20}}, {1, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadingOrder(c.places), c.order) << c.name;
  }
}

TEST(ListIndexAfterKey, MovesInsideTheListAndIgnoresOtherKeys) {
  const struct {
    const char* name;
    int key, current, count, page, expected;
  } cases[] = {
      {"down", Qt::Key_Down, 2, 8, 3, 3},
      {"down at the end stays", Qt::Key_Down, 7, 8, 3, 7},
      {"up", Qt::Key_Up, 2, 8, 3, 1},
      {"up at the top stays", Qt::Key_Up, 0, 8, 3, 0},
      {"page down", Qt::Key_PageDown, 1, 8, 3, 4},
      {"page down past the end", Qt::Key_PageDown, 6, 8, 3, 7},
      {"page up past the top", Qt::Key_PageUp, 1, 8, 3, 0},
      {"home", Qt::Key_Home, 5, 8, 3, 0},
      {"end", Qt::Key_End, 1, 8, 3, 7},
      {"no row yet: down takes the first", Qt::Key_Down, -1, 8, 3, 0},
      {"a list without rows", Qt::Key_Down, -1, 0, 3, -1},
      {"a page of zero moves one row", Qt::Key_PageDown, 0, 8, 0, 1},
      {"space is not a move", Qt::Key_Space, 2, 8, 3, -1},
      {"left is not a move", Qt::Key_Left, 2, 8, 3, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ListIndexAfterKey(c.key, c.current, c.count, c.page), c.expected) << c.name;
  }
}

}  // namespace
