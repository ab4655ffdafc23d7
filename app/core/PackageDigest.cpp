/*
 * Checks a downloaded package file against the SHA-256 digest the catalog lists for it.
 * CheckPackageDigest rejects a listed digest that is not 64 hex digits before any file is read. It
 * then hashes the file through FileSha256 and compares the texts, and PackageSha256 picks which of
 * the record's two digests applies to a mode.
 */
#include "app/core/PackageDigest.h"

#include <algorithm>

#include "app/net/FileDigest.h"

namespace {

constexpr qsizetype kSha256Digits = 64;

bool IsHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

}  // namespace

std::optional<QByteArray> FileSha256(const QString& path) {
  const FileDigestResult digest = DigestFile(path, DigestKind::Sha256);
  if (!digest.ok) {
    return std::nullopt;
  }
  // toHex writes lower-case digits, and CheckPackageDigest compares without regard to case, so a
  // digest listed in upper case still matches.
  return digest.digest.toHex();
}

bool IsWellFormedSha256(QStringView text) {
  return text.size() == kSha256Digits && std::all_of(text.begin(), text.end(), IsHexDigit);
}

DigestCheck CheckPackageDigest(const QString& filePath, const QString& expected) {
  if (expected.isEmpty()) {
    return DigestCheck::NotListed;
  }
  if (!IsWellFormedSha256(expected)) {
    return DigestCheck::Mismatch;
  }
  const std::optional<QByteArray> actual = FileSha256(filePath);
  if (!actual || QString::fromLatin1(*actual).compare(expected, Qt::CaseInsensitive) != 0) {
    return DigestCheck::Mismatch;
  }
  return DigestCheck::Matches;
}

QString PackageSha256(const DEVICE_INFO& d, PackageMode mode) {
  return DeviceTextOf(mode == PackageMode::Firmware ? d.szFirmwareSha256 : d.szSoftwareSha256);
}
