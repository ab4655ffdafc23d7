#include "app/ui/DevicePicture.h"

#include <QFile>
#include <QImageReader>

bool IsDecodablePictureSize(QSize declared) {
  if (!declared.isValid() || declared.isEmpty() || declared.width() > kMaxDevicePictureSide ||
      declared.height() > kMaxDevicePictureSide) {
    return false;
  }
  return qint64(declared.width()) * declared.height() * 4 <= kMaxDevicePictureBytes;
}

QImage LoadDevicePicture(const QString& path, QSize fit) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxDevicePictureBytes) {
    return {};
  }
  QImageReader reader(&file);
  // The header alone gives the size; a format that cannot tell it is not decoded.
  const QSize declared = reader.size();
  if (!IsDecodablePictureSize(declared)) {
    return {};
  }
  if (fit.isValid() && !fit.isEmpty() &&
      (declared.width() > fit.width() || declared.height() > fit.height())) {
    reader.setScaledSize(declared.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  }
  // JPEG decodes straight at the smaller size; other formats decode whole first, which
  // the guard above bounds.
  QImage picture = reader.read();
  if (picture.isNull()) {
    return {};
  }
  return picture.hasAlphaChannel() ? picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                   : picture.convertToFormat(QImage::Format_RGB32);
}
