#pragma once

#include <QRect>

#include <vector>

// The order in which a person reads controls: rows from top to bottom, each row from
// left to right. Two controls share a row when their vertical extents overlap by at
// least half of the shorter one's height, so that controls of different heights that
// stand side by side read left to right. Returns the indexes of PLACES in that order.
std::vector<int> ReadingOrder(const std::vector<QRect>& places);

// The row of a list of COUNT rows, PAGE of them visible at once, that KEY (a Qt::Key)
// moves CURRENT to: up and down one row, page up and page down one page, home and
// end to the first and last row, all held inside the list. -1 when KEY does not move
// through the list or the list is empty.
int ListIndexAfterKey(int key, int current, int count, int page);
