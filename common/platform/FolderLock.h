#pragma once

#include <QString>

// An exclusive lock on a folder, held while the object lives, for read-modify-write of
// a file in it by several processes. The folder is locked rather than the file because
// the file is replaced by a rename (a lock on the old file would guard nothing), and
// rather than a lock file beside it because such a file would be left behind in
// folders that an uninstaller empties. The kernel frees the lock when the process
// ends, however it ends.
namespace platform {

class FolderLock {
 public:
  // Waits until FOLDER is locked, or fails (Locked() false, ErrorString says why).
  explicit FolderLock(const QString& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool Locked() const { return m_fd >= 0; }
  QString ErrorString() const { return m_error; }

 private:
  int m_fd = -1;
  QString m_error;
};

}  // namespace platform
