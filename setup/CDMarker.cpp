/*
 * Draws a skinned progress bar: a background strip with a fill strip laid over it from the left
 * edge, and an optional knob centred on the fill's edge. Create must run before SetPictures,
 * because both strips are cut from full-window pictures at the bar's current geometry. SetRange
 * keeps the maximum above the minimum, so FillWidth never divides by zero. Each paint composes the
 * frame off-screen and then copies it to the widget.
 */
#include "setup/CDMarker.h"

#include <QPainter>

#include "skin/widgets/AccessibleControls.h"
#include "skin/widgets/SkinPictures.h"

CDMarker::CDMarker(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::TabFocus); }

void CDMarker::Create(const QRect& rect) {
  setGeometry(rect);
  m_nMin = 0;
  m_nMax = 10;
  m_nPos = 0;
  show();
}

void CDMarker::SetPictures(const QImage& background, const QImage& fill) {
  m_background = CutPicture(background, geometry());
  m_fill = CutPicture(fill, geometry());
  update();
}

void CDMarker::SetRange(int minimum, int maximum) {
  // An empty range would divide by zero when painting.
  m_nMin = minimum;
  // For example, SetRange(5, 3) stores the range 5..6.
  m_nMax = qMax(maximum, minimum + 1);
  if (m_nPos < m_nMin || m_nPos > m_nMax) {
    m_nPos = m_nMin;
  }
}

void CDMarker::SetPosition(int value) {
  // A value outside the range is not clamped: with range 0..10, SetPosition(12) shows 0. repaint()
  // draws at once, where update() would only queue a paint.
  m_nPos = (value >= m_nMin && value <= m_nMax) ? value : m_nMin;
  repaint();
  NotifyValueChanged(this, m_nPos);
}

int CDMarker::FillWidth() const {
  // The 64-bit product keeps large widths and positions from overflowing. For example, range
  // 0..200, position 50 and width 400 give 50 * 400 / 200 = 100 pixels.
  return static_cast<int>(static_cast<qint64>(m_nPos - m_nMin) * width() / (m_nMax - m_nMin));
}

void CDMarker::paintEvent(QPaintEvent*) {
  // The frame has the screen's pixels, so that high-density pictures stay sharp.
  const qreal ratio = devicePixelRatioF();
  QImage frame(size() * ratio, QImage::Format_RGB32);
  frame.setDevicePixelRatio(ratio);
  // Black shows wherever the background picture does not cover the frame.
  frame.fill(Qt::black);
  {
    QPainter painter(&frame);
    painter.drawImage(0, 0, m_background);
    const int fill = FillWidth();
    // An empty source rectangle would draw the whole fill strip.
    if (fill > 0) {
      DrawPicturePart(painter, m_fill, QRect(0, 0, fill, height()));
    }
    if (!m_knob.isNull()) {
      // The knob's left edge sits half a knob before the fill's end. At fill 0 it starts at -5, so
      // its left half is clipped.
      painter.drawImage(QPoint(fill - kKnobWidth / 2, 0), m_knob, QRect(0, 0, kKnobWidth, kKnobHeight));
    }
  }
  QPainter(this).drawImage(0, 0, frame);
}

void CDMarker::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}
