#pragma once

#include <QColor>

namespace skindata {

// WCAG 2 relative luminance of an sRGB colour (0 for black, 1 for white).
double RelativeLuminance(const QColor& color);

// WCAG 2 contrast ratio of two colours, from 1 (same) to 21 (black on white).
// Text needs 4.5, large text and the parts of a control that show its state 3.
double ContrastRatio(const QColor& a, const QColor& b);

}  // namespace skindata
