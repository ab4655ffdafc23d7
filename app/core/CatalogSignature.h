#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The detached signature of one catalog file, served beside it with ".sig" appended: a
// small text envelope in UTF-8 with LF line ends, its lines in this order and nothing else:
//
//   tarvik-catalog-signature 1
//   file DeviceInfoList.csv
//   size 48213
//   sha256 <64 lowercase hex digits>
//   serial 1765651200
//   signed 2026-12-13T18:40:00Z
//   expires 2027-01-12T18:40:00Z
//   key <16 lowercase hex digits>
//   signature <the 64-byte Ed25519 signature in base64>
//
// The signature covers the bytes of every line before the "signature" line, as written
// above. Only that one form is read: numbers without leading zeros or signs, times in
// UTC to the second, so that one envelope has one byte form and nothing unsigned can be
// slipped in beside the signed fields.

inline constexpr char kCatalogSignatureSuffix[] = ".sig";
// A signature file is small; anything longer is refused unread.
inline constexpr qint64 kMaxCatalogSignatureSize = qint64(64) * 1024;

struct CatalogSignature {
  QString fileName;      // the catalog file it covers, without a folder
  qint64 size = 0;       // that file's size in bytes
  QByteArray sha256;     // that file's SHA-256, 32 bytes
  qint64 serial = 0;     // raised by the maker with every publication
  qint64 signedAt = 0;   // seconds since the epoch (UTC)
  qint64 expiresAt = 0;  // seconds since the epoch (UTC)
  QString keyId;         // the signing key's id (CatalogKeyId)
  QByteArray signature;  // 64 bytes
};

// The bytes the signature covers.
QByteArray CatalogSignedBytes(const CatalogSignature& signature);
// The whole envelope.
QByteArray FormatCatalogSignature(const CatalogSignature& signature);

struct CatalogSignatureParse {
  bool ok = false;
  QString message;  // why the text is not an envelope
  CatalogSignature signature;
};
CatalogSignatureParse ParseCatalogSignature(QByteArrayView text);
