#include "skin/widgets/SkinPictures.h"

#include "skin/SkinFolders.h"
#include "skin/SkinRect.h"
#include "xml/XmlTree.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QVector>
#include <QWidget>

namespace {

// Skin pictures are full-window pictures of at most a few megabytes; anything far
// larger is not a skin picture and is not kept in memory.
constexpr qint64 kMaxPictureFileBytes = 64 * 1024 * 1024;
constexpr int kMaxPictureSide = 16384;
// From this device pixel ratio on (150 %), the high-density pictures are sharper.
constexpr qreal kHighDensityFrom = 1.5;

QImage To32Bit(const QImage& image) {
  return image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                 : image.convertToFormat(QImage::Format_RGB32);
}

bool IsWhite(QRgb pixel) { return (pixel & 0x00FFFFFFu) == 0x00FFFFFFu; }

// Appends the runs of one row as rectangles of height 1 at Y.
void RowRuns(const QRgb* row, int width, int y, QVector<QRect>& runs) {
  int x = 0;
  while (x < width) {
    while (x < width && IsWhite(row[x])) {
      ++x;
    }
    const int start = x;
    while (x < width && !IsWhite(row[x])) {
      ++x;
    }
    if (x > start) {
      runs.append(QRect(start, y, x - start, 1));
    }
  }
}

// True when two bands have runs at the same places.
bool SameSpans(const QRect* a, const QRect* b, qsizetype count) {
  for (qsizetype i = 0; i < count; ++i) {
    if (a[i].left() != b[i].left() || a[i].right() != b[i].right()) {
      return false;
    }
  }
  return true;
}

// Decodes the file at PATH into PICTURE (32 bits per pixel); false and PICTURE
// unchanged when it cannot. A valid PART (in the file's own pixels) decodes only the
// rows and columns from the top-left corner to PART's far corner: coordinates stay
// those of the whole picture, and a JPEG decoder stops at the last row it needs.
bool DecodePicture(const QString& path, QImage& picture, const QRect& part = {}) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureFileBytes) {
    return false;
  }
  QByteArray bytes = file.readAll();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize declared = reader.size();
  if (declared.width() > kMaxPictureSide || declared.height() > kMaxPictureSide) {
    return false;
  }
  if (part.isValid() && declared.isValid()) {
    const QRect fromCorner = QRect(QPoint(0, 0), part.bottomRight()) & QRect(QPoint(0, 0), declared);
    if (fromCorner.isEmpty()) {
      return false;
    }
    reader.setClipRect(fromCorner);
  }
  QImage decoded = reader.read();
  if (decoded.isNull()) {
    return false;
  }
  picture = To32Bit(decoded);
  return true;
}

// Reads PATH, or its high-density version for a DEVICEPIXELRATIO of 1.5 or more (see
// LoadSkinPicture); PART as in DecodePicture, in the plain picture's pixels.
bool LoadChosenPicture(const QString& path, const QRect& part, QImage& picture, QSize* size,
                       qreal devicePixelRatio) {
  if (devicePixelRatio >= kHighDensityFrom) {
    // The plain picture's size from its header only: the dense one replaces it.
    const QSize plainSize = QImageReader(path).size();
    const QString densePath = HighDensityPicturePath(path);
    QImage dense;
    if (plainSize.isValid() && QImageReader(densePath).size() == plainSize * 2 &&
        DecodePicture(densePath, dense,
                      part.isValid() ? QRect(part.topLeft() * 2, part.size() * 2) : QRect()) &&
        (part.isValid() || dense.size() == plainSize * 2)) {
      dense.setDevicePixelRatio(2.0);
      picture = dense;
      if (size != nullptr) {
        *size = plainSize;
      }
      return true;
    }
  }
  QImage plain;
  if (!DecodePicture(path, plain, part)) {
    return false;
  }
  picture = plain;
  if (size != nullptr) {
    *size = plain.size();
  }
  return true;
}

// The entries the toolkit's control factories (CreateSkinButton, CreateSkinSlider) cut
// from a window's pictures. Lists are left to their windows: the settings menu's entry,
// for one, only configures a popup that has pictures of its own.
bool IsControlKey(QStringView name) { return name.startsWith(u"BUTTON_") || name.startsWith(u"SLIDER_"); }

// Moves BUTTONS into SECTION and LEVEL times further into its child of the same name.
bool EnterSection(XmlTree& buttons, QStringView section, int level) {
  buttons.Rewind();
  for (int i = 0; i <= level; ++i) {
    if (!buttons.NextChild(section)) {
      return false;
    }
    buttons.EnterChild();
  }
  return true;
}

}  // namespace

bool LoadSkinPicture(const QString& path, QImage& picture, QSize* size, qreal devicePixelRatio) {
  return LoadChosenPicture(path, QRect(), picture, size, devicePixelRatio);
}

bool LoadSkinPicturePart(const QString& path, const QRect& part, QImage& picture, qreal devicePixelRatio) {
  return part.isValid() && LoadChosenPicture(path, part, picture, nullptr, devicePixelRatio);
}

QRect ControlArea(XmlTree& buttons, QStringView section) {
  QRect area;
  // A lookup that misses in a section goes on in its child of the same name, so the
  // controls in there are the window's too.
  for (int level = 0; EnterSection(buttons, section, level); ++level) {
    bool nested = false;
    while (buttons.NextChild()) {
      const QString name = buttons.ElementName(buttons.Child());
      if (name == section) {
        nested = true;
      } else if (IsControlKey(name)) {
        const QRect place = ToQRect(ParseSkinRect(buttons.ChildText()));
        if (!place.isEmpty()) {
          area |= place;
        }
      }
    }
    if (!nested) {
      break;
    }
  }
  return area.isEmpty() ? QRect() : QRect(QPoint(0, 0), area.bottomRight());
}

QSize LogicalSize(const QImage& picture) { return picture.deviceIndependentSize().toSize(); }

QRegion RegionFromMask(const QImage& mask) {
  if (mask.isNull()) {
    return {};
  }
  const QImage pixels = mask.convertToFormat(QImage::Format_RGB32);
  // QRegion's own form: bands of rows with equal runs, each band's runs sorted by x.
  // A row whose runs match the band above only makes that band taller.
  QVector<QRect> rects;
  QVector<QRect> row;
  qsizetype bandStart = 0;
  qsizetype bandCount = 0;
  for (int y = 0; y < pixels.height(); ++y) {
    row.clear();
    RowRuns(reinterpret_cast<const QRgb*>(pixels.constScanLine(y)), pixels.width(), y, row);
    const bool continuesBand = bandCount > 0 && row.size() == bandCount &&
                               rects[bandStart].bottom() == y - 1 &&
                               SameSpans(rects.constData() + bandStart, row.constData(), bandCount);
    if (continuesBand) {
      for (qsizetype i = 0; i < bandCount; ++i) {
        rects[bandStart + i].setBottom(y);
      }
      continue;
    }
    bandStart = rects.size();
    bandCount = row.size();
    rects.append(row);
  }
  QRegion region;
  if (!rects.isEmpty()) {
    region.setRects(rects.constData(), int(rects.size()));
  }
  return region;
}

QImage CutPicture(const QImage& source, const QRect& rect) {
  if (source.isNull() || rect.isEmpty()) {
    return {};
  }
  const qreal ratio = source.devicePixelRatio();
  if (ratio == 1.0) {
    return To32Bit(source.copy(rect));
  }
  const QRect pixels(QPoint(qRound(rect.x() * ratio), qRound(rect.y() * ratio)),
                     QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)));
  QImage part = To32Bit(source.copy(pixels));
  part.setDevicePixelRatio(ratio);
  return part;
}

void DrawPicturePart(QPainter& painter, const QImage& picture, const QRect& rect) {
  const qreal ratio = picture.devicePixelRatio();
  painter.drawImage(QRectF(rect), picture,
                    QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio));
}

void ShapeWindow(QWidget& window, const QRegion& region) {
  if (window.isWindow() && !window.testAttribute(Qt::WA_WState_Created)) {
    window.setAttribute(Qt::WA_TranslucentBackground);
  }
  window.setMask(region);
}

void PaintShaped(QPainter& painter, const QWidget& widget, const QImage& background) {
  const QRegion shape = widget.mask();
  if (shape.isEmpty() || !widget.testAttribute(Qt::WA_TranslucentBackground)) {
    painter.drawImage(0, 0, background);
    return;
  }
  const QPainter::CompositionMode mode = painter.compositionMode();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& outside : QRegion(widget.rect()).subtracted(shape)) {
    painter.fillRect(outside, Qt::transparent);
  }
  painter.setCompositionMode(mode);
  painter.setClipRegion(shape);
  painter.drawImage(0, 0, background);
}
