#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Device pictures come from the catalog's servers, so their declared size is checked
// before a single pixel is decoded: a file of a few hundred bytes can claim a picture
// of gigabytes.
inline constexpr int kMaxDevicePictureSide = 4096;
inline constexpr qint64 kMaxDevicePictureBytes = qint64(64) << 20;  // decoded, 4 bytes a pixel

// Whether a picture of DECLARED size may be decoded: both sides known, neither above
// kMaxDevicePictureSide and its decoded pixels within kMaxDevicePictureBytes.
bool IsDecodablePictureSize(QSize declared);

// Reads the picture file PATH (at most kMaxDevicePictureBytes on disk) through the size
// guard and decodes it already shrunk to fit into FIT (aspect ratio kept; never
// enlarged; an empty FIT keeps its size), so that only what a row shows stays in
// memory. A null picture when the file is missing, too large, not a picture or refused.
QImage LoadDevicePicture(const QString& path, QSize fit);
