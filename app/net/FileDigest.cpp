#include "app/net/FileDigest.h"

#include <QByteArrayView>
#include <QCryptographicHash>

QString ComputeMd5Hex(const char* pData, qint64 nLength) {
  if (nLength < 0 || (pData == nullptr && nLength != 0)) {
    return {};
  }
  const QByteArray digest =
      QCryptographicHash::hash(QByteArrayView(pData, qsizetype(nLength)), QCryptographicHash::Md5);
  if (digest.size() != 16) {
    return {};
  }
  return QString::fromLatin1(digest.toHex());
}
