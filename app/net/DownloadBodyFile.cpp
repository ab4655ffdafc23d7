/*
 * Writes each arriving piece to a PendingFile, after an optional check that the file system keeps
 * its margin, then feeds it to the background MD5. Nothing reaches the target before Commit, and
 * Md5Hex ends the digest once and keeps its text.
 */
#include "app/net/DownloadBodyFile.h"

#include <QFileInfo>

#include "app/net/DiskSpace.h"

namespace {

// The file system is asked again after this much was written.
constexpr qint64 kDiskCheckEvery = qint64(4) << 20;

QString WriteErrorText(const QString& strPath, const QString& strReason) {
  return QStringLiteral("cannot write \"%1\": %2").arg(strPath, strReason);
}

}  // namespace

DownloadBodyFile::DownloadBodyFile(bool bDigest)
    : m_pDigester(bDigest ? std::make_unique<BackgroundDigester>(DigestKind::Md5) : nullptr) {}

bool DownloadBodyFile::Open(const QString& strTargetPath) {
  m_strTargetPath = strTargetPath;
  m_strFolder = QFileInfo(strTargetPath).absolutePath();
  // Open resets the disk counters, so the first Write asks the file system and records the room at
  // the start.
  m_nUncheckedRoom = 0;
  m_nStartRoom = -1;
  m_nWritten = 0;
  const platform::FileWriteResult opened = m_file.Open(strTargetPath);
  if (!opened.Ok()) {
    m_strWriteError = WriteErrorText(strTargetPath, opened.message);
  }
  return opened.Ok();
}

bool DownloadBodyFile::Write(const char* pData, size_t nSize) {
  if (m_bKeepDiskMargin && !KeepsDiskMargin(qint64(nSize))) {
    return false;
  }
  const platform::FileWriteResult written = m_file.Write(pData, qsizetype(nSize));
  if (!written.Ok()) {
    m_strWriteError = WriteErrorText(m_strTargetPath, written.message);
    return false;
  }
  // Digested only after a successful write, so the MD5 covers exactly the bytes in the file.
  if (m_pDigester != nullptr) {
    m_pDigester->Add(QByteArrayView(pData, qsizetype(nSize)));
  }
  return true;
}

bool DownloadBodyFile::KeepsDiskMargin(qint64 nSize) {
  // Between checks, writes spend a budget of at most 4 MiB without asking the file system.
  if (m_nUncheckedRoom >= nSize) {
    m_nUncheckedRoom -= nSize;
    m_nWritten += nSize;
    return true;
  }
  const std::optional<DiskSpace> space = QueryDiskSpace(m_strFolder);
  if (!space.has_value()) {
    // A file system that cannot tell its room is not held against the download.
    m_nUncheckedRoom = std::max(kDiskCheckEvery, nSize) - nSize;
    m_nWritten += nSize;
    return true;
  }
  const qint64 margin = DiskMargin(space->total);
  // Never more than the room there was at the start, whatever the file system says
  // later (space freed by others is not counted on).
  if (m_nStartRoom < 0) {
    m_nStartRoom = space->available - margin;
  }
  // E.g. 1 GiB free and a 256 MiB margin at the start give 768 MiB of room; after 100 MiB written,
  // even 2 GiB free now still allows only 668 MiB.
  const qint64 room = std::min(space->available - margin, m_nStartRoom - m_nWritten);
  if (room < nSize) {
    m_strWriteError = WriteErrorText(
        m_strTargetPath, QStringLiteral("the disk would have less than %1 MiB left").arg(margin >> 20));
    return false;
  }
  // A piece larger than 4 MiB leaves no budget at all, so the next write asks again.
  m_nUncheckedRoom = std::max(std::min(room, kDiskCheckEvery), nSize) - nSize;
  m_nWritten += nSize;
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
  if (m_pDigester != nullptr) {
    m_strMd5 = QString::fromLatin1(m_pDigester->Result().toHex());
    // Result waits for the digest thread; dropping the digester afterwards makes later calls
    // return the stored text.
    m_pDigester.reset();
  }
  return m_strMd5;
}
