/*
 * Runs DigestFile with SHA-256 and copies its status, message, byte count and digest into a
 * CatalogFileDigest.
 */
#include "app/core/CatalogSignatureDigest.h"

#include "app/net/FileDigest.h"

CatalogFileDigest DigestCatalogFile(const QString& path) {
  const FileDigestResult digest = DigestFile(path, DigestKind::Sha256);
  CatalogFileDigest result;
  result.ok = digest.ok;
  result.message = digest.message;
  result.size = digest.size;
  result.sha256 = digest.digest;
  return result;
}
