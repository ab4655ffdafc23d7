#include "app/net/DownloadBodyFile.h"

namespace {

QString WriteErrorText(const QString& strPath, const QString& strReason) {
  return QStringLiteral("cannot write \"%1\": %2").arg(strPath, strReason);
}

}  // namespace

bool DownloadBodyFile::Open(const QString& strTargetPath) {
  m_strTargetPath = strTargetPath;
  const platform::FileWriteResult opened = m_file.Open(strTargetPath);
  if (!opened.Ok()) {
    m_strWriteError = WriteErrorText(strTargetPath, opened.message);
  }
  return opened.Ok();
}

bool DownloadBodyFile::Write(const char* pData, size_t nSize) {
  const platform::FileWriteResult written = m_file.Write(pData, qsizetype(nSize));
  if (!written.Ok()) {
    m_strWriteError = WriteErrorText(m_strTargetPath, written.message);
    return false;
  }
  if (m_bDigest) {
    m_hash.addData(QByteArrayView(pData, qsizetype(nSize)));
  }
  return true;
}

bool DownloadBodyFile::Commit() {
  const platform::FileWriteResult committed = m_file.Commit();
  if (!committed.Ok()) {
    m_strWriteError = WriteErrorText(m_strTargetPath, committed.message);
  }
  return committed.Ok();
}

QString DownloadBodyFile::Md5Hex() {
  return m_bDigest ? QString::fromLatin1(m_hash.result().toHex()) : QString();
}
