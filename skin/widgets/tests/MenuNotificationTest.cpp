/*
 * Checks how menu events pack into three-word messages and how sub-list messages are rewritten on
 * their way up.
 */
#include <gtest/gtest.h>

#include "skin/widgets/MenuNotification.h"

namespace {

TEST(MenuNotification, ItemAndArrowMessagesCarryIndexMenuIdAndCommand) {
  // The second word holds the item index high and the menu id low, with -1 as 0xFFFF. The third
  // word holds the command high, so 42 becomes 0x002A0000.
  EXPECT_EQ(PackItemMessage(kMenuItemChosen, 6, -1, 42), (MenuMessage{0x0501, 0x0006FFFF, 0x002A0000}));
  EXPECT_EQ(PackItemMessage(kMenuItemDoubleClicked, 0, 3, 8192 + 2),
            (MenuMessage{0x5401, 0x00000003, 0x20020000}));
  EXPECT_EQ(PackItemMessage(kMenuItemRightClicked, 2, 3, -1), (MenuMessage{0x5402, 0x00020003, 0xFFFF0000}));
  EXPECT_EQ(PackArrowMessage(false, -1, 7), (MenuMessage{0x5403, 0x0000FFFF, 0x00070000}));
  EXPECT_EQ(PackArrowMessage(true, 2, 7), (MenuMessage{0x5403, 0x00010002, 0x00070000}));
  EXPECT_EQ(ScrollNotification(), (MenuMessage{0x0501, 0xFFFFFFFF, 0xFFFFFFFF}));
}

TEST(MenuNotification, SubListMessagesAreRepackedOnceOnTheirWayUp) {
  // Sub-item 2 (command 55) of the sub-list opened for item 3 (command 9) of the
  // sub-list opened for item 1 (command 4) of the main list.
  const MenuMessage fromDeepest = PackItemMessage(kMenuItemChosen, 2, 3, 55);
  // Repacking moves the sub-item index and command into the low halves and puts the opener's 3 and
  // 9 high. A second repack changes nothing.
  const MenuMessage fromMiddle = RepackSubListMessage(fromDeepest, 3, 9);
  EXPECT_EQ(fromMiddle, (MenuMessage{0x0501, (3u << 16) | 2, (9u << 16) | 55}));
  EXPECT_EQ(RepackSubListMessage(fromMiddle, 1, 4), fromMiddle);

  const MenuMessage arrow = RepackSubListMessage(PackArrowMessage(true, 3, 7), 3, 9);
  EXPECT_EQ(arrow, (MenuMessage{0x5403, (3u << 16) | 1, (9u << 16) | 7}));
}

}  // namespace
