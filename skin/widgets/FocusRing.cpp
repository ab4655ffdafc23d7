#include "skin/widgets/FocusRing.h"

#include <QPainter>

QColor FocusRingOuterColour() { return QColor(0x11, 0x11, 0x11); }

QColor FocusRingInnerColour() { return QColor(0xFF, 0xFF, 0xFF); }

void DrawFocusRing(QPainter& painter, const QRect& rect) {
  painter.save();
  painter.resetTransform();
  painter.setClipping(false);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const auto band = [&](const QRect& outer, const QColor& colour) {
    const QRect inner = outer.adjusted(kFocusRingBand, kFocusRingBand, -kFocusRingBand, -kFocusRingBand);
    QRegion ring(outer);
    ring -= QRegion(inner);
    painter.setClipRegion(ring);
    painter.fillRect(outer, colour);
  };
  band(rect, FocusRingOuterColour());
  band(rect.adjusted(kFocusRingBand, kFocusRingBand, -kFocusRingBand, -kFocusRingBand),
       FocusRingInnerColour());
  painter.restore();
}
