/*
 * Splits a comma-separated position entry into number fields to build a SkinRect, and turns a
 * SkinRect into a QRect. All arithmetic runs in 64 bits and is clamped back to 32, so huge or
 * negative fields never wrap.
 */
#include "skin/SkinRect.h"

#include <QList>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 kMin = std::numeric_limits<qint32>::min();
constexpr qint64 kMax = std::numeric_limits<qint32>::max();

qint32 Saturate(qint64 value) { return qint32(std::clamp(value, kMin, kMax)); }

qint32 Extent(qint32 from, qint32 to) { return Saturate(std::max<qint64>(0, qint64(to) - from)); }

// The decimal number at the start of a field (after blanks), like the C library's
// strtol; 0 when there is none. Values beyond 32 bits saturate.
qint32 FieldNumber(QStringView field) {
  field = field.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < field.size() && (field[i] == u'-' || field[i] == u'+')) {
    negative = field[i] == u'-';
    ++i;
  }
  qint64 value = 0;
  for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i) {
    // Capping at kMax + 1 keeps a long run of digits from overflowing qint64, and still lets
    // "-2147483648" reach kMin after negation.
    value = std::min(value * 10 + (field[i].unicode() - u'0'), kMax + 1);
  }
  return Saturate(negative ? -value : value);
}

}  // namespace

SkinRect ParseSkinRect(QStringView entry) {
  SkinRect rect;
  const QList<QStringView> fields = entry.split(u',');
  if (fields.size() < 2) {
    return rect;
  }
  if (fields.size() >= 5) {
    const qint32 x = FieldNumber(fields[1]);
    const qint32 y = FieldNumber(fields[2]);
    rect.left = x;
    rect.top = y;
    rect.right = Saturate(qint64(x) + FieldNumber(fields[3]));
    rect.bottom = Saturate(qint64(y) + FieldNumber(fields[4]));
  }
  // Entries with two to four fields still get a value and a label: "short,1,2" gives value 2,
  // label "1" and all corners 0.
  rect.value = FieldNumber(fields.last());
  if (fields.size() >= 3) {
    rect.label = fields[fields.size() - 2].trimmed().toString();
  }
  return rect;
}

QRect ToQRect(const SkinRect& rect) {
  return QRect(rect.left, rect.top, Extent(rect.left, rect.right), Extent(rect.top, rect.bottom));
}
