/*
 * Orders rectangles the way they are read and steps a list selection by key. ReadingOrder sorts
 * indexes by top, grows each row from its first untaken entry and sorts that row by left.
 * ListIndexAfterKey maps navigation keys to a clamped index.
 */
#include "skin/widgets/ReadingOrder.h"

#include <QtGlobal>

#include <algorithm>
#include <numeric>

namespace {

bool ShareRow(const QRect& a, const QRect& b) {
  // The overlap is negative when the rectangles are apart. With tops 0 and 10 and heights 30 and
  // 20 it is min(29, 29) - 10 + 1 = 20, and twice 20 is at least the shorter height 20, so the two
  // share a row.
  const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
  // The floor of 1 keeps a zero-height rectangle out of any row it does not overlap.
  const int lower = std::max(1, std::min(a.height(), b.height()));
  return overlap * 2 >= lower;
}

}  // namespace

std::vector<int> ReadingOrder(const std::vector<QRect>& places) {
  std::vector<int> order(places.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return places[a].top() < places[b].top(); });
  // Rows grow from their first (topmost) control; each row is then read left to right.
  std::vector<int> result;
  result.reserve(order.size());
  std::vector<bool> taken(order.size(), false);
  for (size_t i = 0; i < order.size(); ++i) {
    if (taken[i]) {
      continue;
    }
    std::vector<int> row{order[i]};
    taken[i] = true;
    for (size_t j = i + 1; j < order.size(); ++j) {
      // Membership is tested against the row's first control only, not against the controls added
      // later.
      if (!taken[j] && ShareRow(places[order[i]], places[order[j]])) {
        row.push_back(order[j]);
        taken[j] = true;
      }
    }
    std::stable_sort(row.begin(), row.end(),
                     [&](int a, int b) { return places[a].left() < places[b].left(); });
    result.insert(result.end(), row.begin(), row.end());
  }
  return result;
}

int ListIndexAfterKey(int key, int current, int count, int page) {
  if (count <= 0) {
    return -1;
  }
  // A page below 1 still moves one row.
  const int step = std::max(1, page);
  int next = -1;
  switch (key) {
    case Qt::Key_Up:
      next = current - 1;
      break;
    case Qt::Key_Down:
      next = current + 1;
      break;
    case Qt::Key_PageUp:
      next = current - step;
      break;
    case Qt::Key_PageDown:
      next = current + step;
      break;
    case Qt::Key_Home:
      next = 0;
      break;
    case Qt::Key_End:
      next = count - 1;
      break;
    default:
      return -1;
  }
  // Moves past either end stop at the first or last row; with count 10, current 8 and page 5,
  // PageDown gives 9.
  return std::clamp(next, 0, count - 1);
}
