#pragma once

#include <QString>

// A named lock held for the life of a process, standing in for a named mutex that a
// second copy of a program finds already claimed. It is an flock on the file
// "<name>.lock" in the runtime folder: the kernel frees it when the holding process
// ends, however it ends.
namespace platform {

class NamedLock {
 public:
  explicit NamedLock(const QString& name);
  ~NamedLock();
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;

  // Takes the lock without waiting. False when another holder has it or the lock
  // file cannot be opened (ErrorString says which).
  bool TryLock();
  void Unlock();
  bool IsLocked() const { return m_fd >= 0; }
  // After a failed TryLock: true when another holder has the lock, false when the lock
  // could not be tried at all (a program may then run without its single-instance check).
  bool HeldByAnother() const { return m_heldByAnother; }
  QString ErrorString() const { return m_error; }

  // The lock file used for NAME (characters that cannot be in a file name are replaced).
  static QString LockFilePath(const QString& name);

 private:
  QString m_name;
  QString m_error;
  int m_fd = -1;
  bool m_heldByAnother = false;
};

}  // namespace platform
