/*
 * Notes whether the last input was a key or a pointer press, through an application-wide event
 * filter. Also draws the two-band focus ring inside a given rectangle.
 */
#include "skin/widgets/FocusRing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

namespace {

// Notes on every event the application delivers whether a key or a pointer came last.
class InputModalityWatch : public QObject {
 public:
  using QObject::QObject;
  bool keyboard = false;

 protected:
  // Returns false, so every event still goes on to its target; other event types leave the flag as
  // it was.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        keyboard = true;
        break;
      case QEvent::MouseButtonPress:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        keyboard = false;
        break;
      default:
        break;
    }
    return false;
  }
};

}  // namespace

bool KeyboardIsInUse() {
  // Made once, on the first call, and parented to the application, which deletes it. A
  // QCoreApplication must exist by then.
  static InputModalityWatch* watch = [] {
    auto* w = new InputModalityWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(w);
    return w;
  }();
  return watch->keyboard;
}

QColor FocusRingOuterColour() { return QColor(0x11, 0x11, 0x11); }

QColor FocusRingInnerColour() { return QColor(0xFF, 0xFF, 0xFF); }

void DrawFocusRing(QPainter& painter, const QRect& rect) {
  painter.save();
  // Drawn in the painter's device coordinates and without its clip, so a transform or clip set by
  // the caller neither shifts nor cuts the ring.
  painter.resetTransform();
  painter.setClipping(false);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const auto band = [&](const QRect& outer, const QColor& colour) {
    // Each band is clipped to a frame kFocusRingBand wide inside OUTER. Example: a 100×40 rect
    // gives a dark frame down to 96×36 and a white frame from there to 92×32.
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
