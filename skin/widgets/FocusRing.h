#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// The keyboard focus ring of the skinned controls, which the toolkit draws because the
// skin's pictures have none. Two bands inside the control's edge, a dark one outside a
// white one: whatever the surface under the ring, light card or dark frame, one of the
// bands stands out against it by far more than WCAG's 3:1 for focus indicators, and the
// two bands against each other by 18:1.
inline constexpr int kFocusRingBand = 2;
QColor FocusRingOuterColour();
QColor FocusRingInnerColour();
void DrawFocusRing(QPainter& painter, const QRect& rect);
