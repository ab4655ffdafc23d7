#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The arithmetic of the list popup: how many slots it shows, which item is at the top,
// where the slots, arrows and scroll bar go, and where a sub-list opens. Counts of -1
// mean "all items" and heights of -1 "the picture's height", as the popup's fields do.

// The item height: the configured one, else the height of the list's normal picture.
int MenuItemHeight(int configured, int normalPictureHeight);

// The slots shown: all items when not configured, never more than there are items.
int MenuVisibleCount(int configured, int itemCount);

// The top index kept within 0 ... itemCount - visibleCount (0 when everything fits).
int ClampTopIndex(int top, int itemCount, int visibleCount);

// The top index after a scroll request (line, page, thumb, top, bottom) with the
// thumb at `thumbPosition`; a page is the visible count.
int ScrolledTopIndex(int request, int thumbPosition, int top, int itemCount, int visibleCount);

// The top index that brings item `index` into view for SelectItem: unchanged when
// the item is visible, else index - visibleCount + 1 (clamped).
int TopIndexShowing(int index, int top, int itemCount, int visibleCount);

struct MenuGeometry {
  QSize popup;        // the popup window
  int arrowUpHeight;  // reserved above the item column
  QRect itemColumn;   // the slots, the first at the top
  int itemHeight;
  QRect arrowDown;  // below the item column (empty without a down arrow)
  bool stretch;     // the list pictures are stretched to popup.height()

  QRect SlotRect(int slot) const;
  // The vertical bar at the right edge of the picture, beside the item column.
  QRect ScrollBarRect(int barWidth) const;
};

struct MenuLayoutInput {
  QSize normalPicture;
  int itemHeight = 0;  // already resolved by MenuItemHeight
  int visibleCount = 0;
  int offsetX = 0;
  int offsetY = 0;
  int arrowUpHeight = 0;    // 0 without an up arrow
  int arrowDownHeight = 0;  // 0 without a down arrow
  bool stretch = false;
};

MenuGeometry ComputeMenuGeometry(const MenuLayoutInput& input);

// Where a sub-list opens for slot `slot` of its opener, before the on-screen correction.
QPoint SubListAnchor(QPoint openerAnchor, int openerPictureWidth, int openerArrowUpHeight, int slot,
                     int itemHeight);

// The rows the on-screen correction assumes for a sub-list of `subItemCount` items
// opened from slot `slot` of an opener whose visible count is `openerConfiguredVisible`
// (-1 = all) resolving to `openerVisible`.
int SubListRowCount(int subItemCount, int openerConfiguredVisible, int openerVisible, int slot);

// Keeps a sub-list on the screen: one that would pass the right edge opens to the
// left of its opener instead; one whose rows would pass the bottom moves up by them.
QPoint CorrectSubListAnchor(QPoint anchor, QSize screen, int subPictureWidth, int openerPictureWidth,
                            int rows, int itemHeight);
