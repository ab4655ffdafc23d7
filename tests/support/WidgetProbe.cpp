/*
 * Renders widgets to RGB32 images and checks them, building failure messages with the Describe
 * helpers. PixelsAre checks every listed point and reports all mismatches together. RegionIs
 * compares two regions through their differences in both directions.
 */
#include "tests/support/WidgetProbe.h"

#include <QWidget>

#include <cstdlib>
#include <sstream>

namespace {

std::string Describe(const QRegion& region) {
  std::ostringstream out;
  int shown = 0;
  for (const QRect& r : region) {
    // At most eight rectangles are printed, followed by an ellipsis; an empty region prints
    // nothing.
    if (++shown > 8) {
      out << " ...";
      break;
    }
    out << " (" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
  }
  return shown == 0 ? std::string(" nothing") : out.str();
}

std::string Describe(QColor color) {
  std::ostringstream out;
  out << color.name().toStdString();
  return out.str();
}

// Alpha is ignored. With tolerance 3, (10,20,30) against (12,17,30) passes, since no channel is
// off by more than 3.
bool Near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

// Converting to RGB32 gives every grabbed image the same format, so pixelColor readings compare
// alike.
QImage RenderWidget(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

::testing::AssertionResult PixelsAre(const QImage& image, std::initializer_list<ExpectedPixel> pixels,
                                     int tolerance) {
  std::ostringstream failures;
  for (const ExpectedPixel& expected : pixels) {
    const QPoint p = expected.point;
    // A point outside the image is reported instead of being read.
    if (!image.rect().contains(p)) {
      failures << "\n  (" << p.x() << "," << p.y() << ") is outside the " << image.width() << "x"
               << image.height() << " image";
      continue;
    }
    const QColor actual = image.pixelColor(p);
    if (!Near(actual, expected.color, tolerance)) {
      failures << "\n  (" << p.x() << "," << p.y() << ") is " << Describe(actual) << ", expected "
               << Describe(expected.color);
    }
  }
  if (failures.str().empty()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "pixels differ:" << failures.str();
}

::testing::AssertionResult RegionIs(const QRegion& actual, const QRegion& expected) {
  // Each direction is computed separately, so the message can say both what is in excess and what
  // is lacking.
  const QRegion extra = actual.subtracted(expected);
  const QRegion missing = expected.subtracted(actual);
  if (extra.isEmpty() && missing.isEmpty()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "region has in excess:" << Describe(extra) << "; lacks:" << Describe(missing);
}
