#include "uninstall/ButtonPos.h"

#include <QRegularExpression>

namespace {

// The leading decimal integer of TEXT (blanks and a sign allowed), 0 when none.
int LeadingInt(QStringView text) {
  static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)"));
  const QRegularExpressionMatch match = number.match(text);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

}  // namespace

ButtonPos ButtonPos::Parse(const QString& value) {
  ButtonPos pos;
  pos.fontHeight = LeadingInt(value);
  const qsizetype firstComma = value.indexOf(u',');
  if (firstComma < 0) {
    return pos;
  }
  const QString rest = value.mid(firstComma + 1);
  // Four integers in a row, each ended by a comma; the first one missing stops the
  // reading and leaves it and the rest 0.
  int numbers[4] = {0, 0, 0, 0};
  static const QRegularExpression field(QStringLiteral("\\G\\s*([+-]?\\d+)(,|$)"));
  qsizetype offset = 0;
  for (int n = 0; n < 4; ++n) {
    const QRegularExpressionMatch match = field.match(rest, offset);
    if (!match.hasMatch()) {
      break;
    }
    numbers[n] = match.captured(1).toInt();
    offset = match.capturedEnd(0);
  }
  pos.rect = QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
  const qsizetype lastComma = value.lastIndexOf(u',');
  const qsizetype secondLast = lastComma > 0 ? value.lastIndexOf(u',', lastComma - 1) : -1;
  if (secondLast >= 0) {
    pos.face = value.mid(secondLast + 1, lastComma - secondLast - 1);
  }
  pos.flag = rest.contains(QStringLiteral("TRUE"));
  return pos;
}

QRect ClosingButtonRect(const QRect& text, const QRect& button, int windowWidth) {
  if (button.isEmpty()) {
    return button;
  }
  // Twice the middle, so that odd widths round the same way on both sides.
  const int doubleMiddle = text.isEmpty() ? windowWidth : 2 * text.left() + text.width();
  QRect centred = button;
  centred.moveLeft((doubleMiddle - button.width()) / 2);
  return centred;
}

QString ExpandLineBreaks(const QString& text) {
  QString expanded = text;
  expanded.replace(QStringLiteral("\\r\\n"), QStringLiteral("\n"));
  return expanded;
}
