#include "app/core/PackageDigest.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>

namespace {

constexpr qsizetype kSha256Digits = 64;

bool IsHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

}  // namespace

std::optional<QByteArray> FileSha256(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // addData reads the file in pieces; a read error ends it early, and then the
  // digest of what was read must not pass for the file's.
  if (!hash.addData(&file) || !file.atEnd()) {
    return std::nullopt;
  }
  return hash.result().toHex();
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
