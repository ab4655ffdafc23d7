#include "app/net/FileOutput.h"

#include "common/platform/AtomicFile.h"

bool WriteBufferToFile(qint64 nCount, const QString& strPath, const char* pData) {
  if (nCount < 0 || (pData == nullptr && nCount != 0) || strPath.isEmpty()) {
    return false;
  }
  // No fsync: the rename alone keeps the earlier file whole if we fail or are killed; surviving a
  // power loss is not worth its cost for files that are downloaded again at the next start.
  // The new file gets the usual permissions, also in place of a read-only one.
  return platform::ReplaceFileAtomically(strPath, QByteArrayView(pData, nCount)).Ok();
}
