#pragma once

#include <QByteArray>
#include <QString>

#include "common/platform/AtomicFile.h"

namespace platform {

// A new file for a path that is written piece by piece as its bytes arrive and appears at
// the path whole, or not at all. The bytes go to an unnamed file in the path's folder
// (O_TMPFILE; where the file system lacks it, a private hidden name beside the path), which
// Commit puts in the path's place with one rename. Until then, and after Discard or any
// failure, an earlier file at the path stays as it was, and where O_TMPFILE works a crash
// leaves nothing behind. The bytes stay readable until the object goes away.
class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates the file in the folder of PATH.
  FileWriteResult Open(const QString& path);
  // Appends SIZE bytes at DATA. One thread writes at a time.
  FileWriteResult Write(const char* data, qsizetype size);
  // Puts the file at the path, replacing what was there (also a read-only file; a link is
  // replaced, not followed). The file gets the usual permissions (0666 less the umask).
  FileWriteResult Commit();
  // Gives up the path: a hidden name is removed; the bytes stay readable.
  void Discard();

  qint64 Size() const { return m_size; }
  // Every byte written, read back; empty when the file cannot be read.
  QByteArray ReadAll() const;
  // Writes a copy of the bytes to PATH, replaced as Commit does.
  FileWriteResult CopyTo(const QString& path) const;

 private:
  FileWriteResult LinkHidden();

  QByteArray m_target;  // the path, encoded
  QByteArray m_hidden;  // the hidden name while the file has one
  int m_fd = -1;
  qint64 m_size = 0;
  bool m_unnamed = false;  // O_TMPFILE: no name until Commit
};

}  // namespace platform
