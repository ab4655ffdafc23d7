#pragma once

#include <QByteArray>
#include <QString>

// The SHA-256 of a whole file, through libcrypto: it uses the processor's SHA
// instructions where there are any, so that checking a large catalog costs little next
// to reading it.
struct CatalogFileDigest {
  bool ok = false;
  QString message;    // why the file could not be read
  qint64 size = 0;    // bytes read
  QByteArray sha256;  // 32 bytes
};
CatalogFileDigest DigestCatalogFile(const QString& path);
