#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

#include "app/net/BackgroundDigester.h"
#include "app/net/HttpBodySink.h"
#include "common/platform/PendingFile.h"

// The body of one download, received into a file beside its target as it arrives (so that
// memory stays small whatever the size) and hashed on the same pieces when the MD5 is wanted,
// on a thread of its own so that the MD5 does not slow the download.
// It reaches the target only through Commit; until then an earlier file there is untouched.
class DownloadBodyFile : public HttpBodySink {
 public:
  explicit DownloadBodyFile(bool bDigest);

  // Refuse every write that would leave the target's file system with less than
  // DiskMargin free (see DiskSpace.h). Set before Open.
  void SetKeepDiskMargin(bool bKeep) { m_bKeepDiskMargin = bKeep; }

  // Creates the file in the folder of STRTARGETPATH; false (with WriteError) when it cannot.
  bool Open(const QString& strTargetPath);
  bool Write(const char* pData, size_t nSize) override;
  // Puts the body at the target path; false (with WriteError) when it cannot.
  bool Commit();
  // The target path is given up; the bytes stay readable.
  void Discard() { m_file.Discard(); }

  qint64 Size() const { return m_file.Size(); }
  QByteArray ReadAll() const { return m_file.ReadAll(); }
  bool SaveCopy(const QString& strPath) const { return m_file.CopyTo(strPath).Ok(); }
  // The MD5 of every byte written, as 32 lowercase hex digits; empty when not wanted.
  // The first call ends the digest: call it once the body is complete.
  QString Md5Hex();
  // Why a write failed, for people; empty while none did.
  const QString& WriteError() const { return m_strWriteError; }

 private:
  // Whether NSIZE more bytes leave the file system its margin.
  bool KeepsDiskMargin(qint64 nSize);

  platform::PendingFile m_file;
  QString m_strTargetPath;
  std::unique_ptr<BackgroundDigester> m_pDigester;  // null when the MD5 is not wanted
  QString m_strMd5;                                 // once Md5Hex ended the digest
  bool m_bKeepDiskMargin = false;
  // Bytes that may still be written before the file system is asked again.
  qint64 m_nUncheckedRoom = 0;
  qint64 m_nStartRoom = -1;  // free above the margin at the first write; -1 before
  qint64 m_nWritten = 0;
  QString m_strFolder;
  QString m_strWriteError;
};
