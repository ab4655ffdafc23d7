/*
 * Builds a signature record for a catalog's bytes with the demo key read from the file named by
 * TARVIK_DEMO_CATALOG_KEY, and returns it formatted; an unreadable or unparsable key gives an
 * empty array.
 */
#include "tests/e2e/DemoCatalogSigning.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>

#include "app/core/CatalogSignature.h"
#include "app/core/CatalogSignatureKeys.h"

QByteArray SignDemoCatalog(const QString& fileName, const QByteArray& content, qint64 serial) {
  QFile file(QStringLiteral(TARVIK_DEMO_CATALOG_KEY));
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  const CatalogSigningKey key = ParseCatalogSigningKey(file.readAll());
  if (!key.ok) {
    return {};
  }
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  CatalogSignature s;
  s.fileName = fileName;
  s.size = content.size();
  s.sha256 = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
  s.serial = serial > 0 ? serial : now;
  s.signedAt = now;
  // Valid for one day (86400 seconds) from signing.
  s.expiresAt = now + 86400;
  s.keyId = CatalogKeyId(key.rawPublic);
  s.signature = SignEd25519(key, CatalogSignedBytes(s));
  return FormatCatalogSignature(s);
}
