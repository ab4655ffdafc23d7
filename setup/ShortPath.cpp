/*
 * Turns a long path into a run of dots and its last part, clipped when that part alone is too
 * long.
 */
#include "setup/ShortPath.h"

#include <QtGlobal>

QString ShortenPath(const QString& path, int limit) {
  if (path.size() < limit) {
    return path;
  }
  // Linux paths have no drive head: the dots stand at the start.
  QString head;
  const qsizetype lastSeparator = path.lastIndexOf(QLatin1Char('/'));
  QString tail = lastSeparator >= 0 ? path.mid(lastSeparator) : QString();
  // Example: with limit 45, a 60-character last part keeps its final 40 characters plus "/" (41),
  // leaving room for 4 dots.
  const int tailLimit = limit - 5;
  if (tail.size() > tailLimit) {
    tail = tail.right(tailLimit);
    if (!tail.startsWith(QLatin1Char('/'))) {
      tail.prepend(QLatin1Char('/'));
    }
  }
  const qsizetype dots = qMin<qsizetype>(limit - head.size() - tail.size(), 6);
  if (dots >= 1) {
    head += QString(dots, QLatin1Char('.'));
  }
  return head + tail;
}
