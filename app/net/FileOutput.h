#pragma once

#include <QString>

// Writes NCOUNT bytes at PDATA to STRPATH, replacing any earlier file (also a read-only one)
// atomically: the bytes go to a temporary file beside it, which is closed and renamed over
// it. The new file has the usual permissions. Returns true when every byte is in
// place; on failure the earlier file is untouched and no temporary file is left.
bool WriteBufferToFile(qint64 nCount, const QString& strPath, const char* pData);
