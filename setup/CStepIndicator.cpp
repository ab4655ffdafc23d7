#include "setup/CStepIndicator.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

// Colours in the skin's 0x00BBGGRR layout, like the other captions of the wizard.
constexpr quint32 kAccent = 0x1E14C8;
constexpr quint32 kDoneCaption = 0xDFD9D5;
constexpr quint32 kComingCaption = 0x9A948F;

QColor FromSkin(quint32 colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

}  // namespace

void CStepIndicator::SetStepLook(StepLook look) {
  if (look != m_look) {
    m_look = look;
    update();
  }
}

void CStepIndicator::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool current = m_look == StepLook::Current;
  // The light picture with the accent dot is the reached look of the skin.
  painter.drawImage(0, 0, current ? m_down : m_look == StepLook::Done ? m_normal : m_disable);
  const int h = height();
  if (m_look == StepLook::Done) {
    // The check mark stands where the current step shows its dot.
    QPainterPath tick;
    tick.moveTo(h * 0.32, h * 0.52);
    tick.lineTo(h * 0.45, h * 0.65);
    tick.lineTo(h * 0.70, h * 0.36);
    painter.setPen(
        QPen(FromSkin(kDoneCaption), qMax(2.0, h / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
  }
  if (m_strCaption.isEmpty()) {
    return;
  }
  QFont font = CaptionFont();
  font.setWeight(current ? QFont::Bold : QFont::Normal);
  const QFontMetrics metrics(font);
  // Centred, but never over the dot or the check mark at the left.
  const int markRight = h * 9 / 10;
  const int room = qMax(0, width() - markRight - h / 4);
  const QString shown = metrics.elidedText(m_strCaption, Qt::ElideRight, room);
  const int left = qMax((width() - metrics.horizontalAdvance(shown)) / 2, markRight);
  painter.setFont(font);
  painter.setPen(FromSkin(current ? kAccent : m_look == StepLook::Done ? kDoneCaption : kComingCaption));
  painter.drawText(QRect(left, 0, width() - left, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   shown);
}
