/*
 * Turns the popup list's configured counts and picture sizes into its scroll position and pixel
 * layout. The top-index helpers share one bound, itemCount - visibleCount with a floor of 0, so
 * every scroll path lands in the same range. ComputeMenuGeometry expects an item height already
 * resolved by MenuItemHeight, and the MenuGeometry it returns supplies the slot and scroll-bar
 * rectangles. SubListAnchor supplies the point and SubListRowCount the rows that
 * CorrectSubListAnchor adjusts.
 */
#include "skin/widgets/MenuLayout.h"

#include <algorithm>

#include "skin/widgets/ScrollBarGeometry.h"

int MenuItemHeight(int configured, int normalPictureHeight) {
  return configured >= 0 ? configured : normalPictureHeight;
}

int MenuVisibleCount(int configured, int itemCount) {
  if (configured < 0) {
    return itemCount;
  }
  // With no items a configured count passes through unchanged: configured 5 with 0 items gives 5
  // slots, while with 3 items it gives 3.
  return itemCount > 0 ? std::min(configured, itemCount) : configured;
}

int ClampTopIndex(int top, int itemCount, int visibleCount) {
  // Example: with 10 items and 4 visible the top stays within 0 ... 6, and with 3 items and 4
  // visible the upper bound is 0.
  return std::clamp(top, 0, std::max(0, itemCount - visibleCount));
}

int ScrolledTopIndex(int request, int thumbPosition, int top, int itemCount, int visibleCount) {
  const int last = std::max(0, itemCount - visibleCount);
  // Moves up need only the floor at 0 and moves down only the ceiling `last`; with 10 items, 4
  // visible and top 5, page down gives min(9, 6) = 6.
  switch (request) {
    case kScrollLineUp:
      return std::max(0, top - 1);
    case kScrollLineDown:
      return std::clamp(top + 1, 0, last);
    case kScrollPageUp:
      return std::max(0, top - visibleCount);
    case kScrollPageDown:
      return std::clamp(top + visibleCount, 0, last);
    case kScrollThumbPosition:
    case kScrollThumbTrack:
      return std::clamp(thumbPosition, 0, last);
    case kScrollTop:
      return 0;
    case kScrollBottom:
      return last;
    default:
      // kScrollEnd and any unknown request keep the top, only re-clamped.
      return ClampTopIndex(top, itemCount, visibleCount);
  }
}

int TopIndexShowing(int index, int top, int itemCount, int visibleCount) {
  if (index >= top && index < top + visibleCount) {
    return top;
  }
  // Puts the item in the bottom slot: index 7 with 4 visible gives top 4, showing items 4 ... 7.
  // An item above the view, such as index 1 with top 5, gives -2, which is clamped to 0.
  return ClampTopIndex(index - visibleCount + 1, itemCount, visibleCount);
}

QRect MenuGeometry::SlotRect(int slot) const {
  return QRect(itemColumn.left(), itemColumn.top() + slot * itemHeight, itemColumn.width(), itemHeight);
}

QRect MenuGeometry::ScrollBarRect(int barWidth) const {
  // The x comes from the popup's right edge, not the item column's, so the bar covers part of the
  // column whenever barWidth exceeds offsetX.
  return QRect(popup.width() - barWidth, itemColumn.top(), barWidth, itemColumn.height());
}

MenuGeometry ComputeMenuGeometry(const MenuLayoutInput& input) {
  MenuGeometry geometry;
  geometry.itemHeight = input.itemHeight;
  geometry.arrowUpHeight = input.arrowUpHeight;
  const int columnHeight = input.itemHeight * input.visibleCount;
  const int columnTop = input.offsetY + input.arrowUpHeight;
  // The column is the picture's width less offsetX on both sides, and it starts below the top
  // offset and the up arrow.
  geometry.itemColumn =
      QRect(input.offsetX, columnTop, input.normalPicture.width() - 2 * input.offsetX, columnHeight);
  if (input.arrowDownHeight > 0) {
    geometry.arrowDown = QRect(input.offsetX, columnTop + columnHeight,
                               input.normalPicture.width() - 2 * input.offsetX, input.arrowDownHeight);
  }
  int height = input.normalPicture.height();
  // Stretching replaces the picture's height with the computed one: 5 rows of 20, offsetY 4 and
  // arrows of 10 and 10 give 100 + 8 + 20 = 128.
  if (input.stretch) {
    height = columnHeight + 2 * input.offsetY + input.arrowUpHeight + input.arrowDownHeight;
  }
  // Stretch is reported only when it actually changes the height.
  geometry.stretch = input.stretch && height != input.normalPicture.height();
  geometry.popup = QSize(input.normalPicture.width(), height);
  return geometry;
}

QPoint SubListAnchor(QPoint openerAnchor, int openerPictureWidth, int openerArrowUpHeight, int slot,
                     int itemHeight) {
  // The sub-list opens to the right of its opener, level with the top of the slot's row.
  return QPoint(openerAnchor.x() + openerPictureWidth,
                openerAnchor.y() + openerArrowUpHeight + slot * itemHeight);
}

int SubListRowCount(int subItemCount, int openerConfiguredVisible, int openerVisible, int slot) {
  // One row fewer than the sub-items is assumed, unless the opener has a configured count smaller
  // than that: 6 sub-items under an opener showing 3 give 3 rows, and slot 8 adds one more.
  int rows = subItemCount - 1;
  if (openerConfiguredVisible >= 0 && openerVisible < subItemCount - 1) {
    rows = openerVisible;
  }
  return slot == 8 ? rows + 1 : rows;
}

QPoint CorrectSubListAnchor(QPoint anchor, QSize screen, int subPictureWidth, int openerPictureWidth,
                            int rows, int itemHeight) {
  if (anchor.x() + subPictureWidth > screen.width()) {
    // Subtracting both widths puts the sub-list's right edge at the opener's left edge.
    anchor.rx() -= subPictureWidth + openerPictureWidth;
  }
  if (anchor.y() + rows * itemHeight > screen.height()) {
    // The shift is the full row height, with no clamp at the top of the screen.
    anchor.ry() -= rows * itemHeight;
  }
  return anchor;
}
