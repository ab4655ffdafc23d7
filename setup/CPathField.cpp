/*
 * Paints the skin picture for the button's state, then the caption on one line. The caption is
 * shortened in the middle to fit the width left after padding on both sides.
 */
#include "setup/CPathField.h"

#include <QFontMetrics>
#include <QPainter>

int CPathField::Padding() const {
  // About a third of the field's height: the inset of a text field at any resolution.
  return qMax(6, height() * 3 / 10);
}

QString CPathField::ShownText() const {
  // Line breaks become spaces so that the caption stays on a single line.
  const QString oneLine = QString(m_strCaption).replace(u'\r', u' ').replace(u'\n', u' ');
  return QFontMetrics(CaptionFont()).elidedText(oneLine, Qt::ElideMiddle, qMax(0, width() - 2 * Padding()));
}

void CPathField::paintEvent(QPaintEvent* /*event*/) {
  const Look look = ChooseLook(CurrentState());
  QPainter painter(this);
  painter.drawImage(0, 0, PictureOf(look.picture));
  if (m_strCaption.isEmpty()) {
    return;
  }
  painter.setFont(CaptionFont());
  // Only two caption colours are used: hover and pressed looks keep the normal colour.
  painter.setPen(CaptionColour(look.colour == Colour::Disabled ? Colour::Disabled : Colour::Normal));
  painter.drawText(rect().adjusted(Padding(), 0, -Padding(), 0),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ShownText());
}
