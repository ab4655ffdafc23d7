#include "skin/widgets/ListIcons.h"

#include <QPainter>
#include <QPolygon>
#include <QString>

namespace {

// The sub-item arrow: a small right-pointing triangle, in the grey of the scroll bar
// arrows, on black. Drawn without smoothing so that no edge pixel blends with the
// transparent black.
QImage SubItemArrow() {
  QImage picture(13, 17, QImage::Format_RGB32);
  picture.fill(Qt::black);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x6b, 0x72, 0x80));
  painter.drawPolygon(QPolygon({QPoint(4, 4), QPoint(9, 8), QPoint(4, 12)}));
  return picture;
}

QImage WithBlackTransparent(const QImage& picture) {
  QImage result = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < result.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x) {
      if ((line[x] & 0x00FFFFFFu) == 0) {
        line[x] = 0;
      }
    }
  }
  return result;
}

}  // namespace

QImage ListIconPicture(int resourceId) {
  if (resourceId == kSubItemArrowIcon) {
    static const QImage arrow = WithBlackTransparent(SubItemArrow());
    return arrow;
  }
  const QImage mark(QStringLiteral(":/listicons/%1.bmp").arg(resourceId));
  return mark.isNull() ? QImage() : WithBlackTransparent(mark);
}
