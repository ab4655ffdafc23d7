#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRegion>

#include <gtest/gtest.h>

#include <initializer_list>

class QWidget;

// Widget tests render offscreen and look at pixels. The offscreen platform applies
// no window masks (and grab() never shows one), so shapes are checked as regions.

// The widget with its children as painted, in an image of the widget's size.
QImage RenderWidget(QWidget& widget);

struct ExpectedPixel {
  QPoint point;
  QColor color;
};

// Success when every pixel has its colour, each of red, green and blue within
// TOLERANCE (JPEG pictures move colours a little); the failure names each pixel
// that differs.
::testing::AssertionResult PixelsAre(const QImage& image, std::initializer_list<ExpectedPixel> pixels,
                                     int tolerance = 0);

// Success when the two regions cover the same pixels; the failure names the
// rectangles of the difference.
::testing::AssertionResult RegionIs(const QRegion& actual, const QRegion& expected);
