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

// Whether the person's last input was a key rather than a pointer press. Qt hands the
// focus to a window's first control with the Tab reason when the window is activated, so
// the reason alone would ring a control of every window that opens; a ring for Tab shows
// only once the keyboard is in use (as browsers' focus-visible). Watching starts with the
// first call, on the application's events.
bool KeyboardIsInUse();
