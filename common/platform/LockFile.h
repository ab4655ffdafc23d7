#pragma once

#include <QString>

// An exclusive lock for the writers of one file (the registry store, an INI file), held
// while the object lives: an flock on a lock file that only its owner can open. A lock
// file that anyone could open would let any local user hold its flock and stop the
// writers for good, so the file is created with mode 0600, never through a link, and one
// that is not a private file of this user (a link, a hard link, a file open to others,
// another user's file where the lock file is kept) was not made by a writer of ours and is
// replaced. A writer waits at most LockWaitMs() for a lock that another process holds
// and then gives up with HeldByAnother(); readers never need the lock, because the
// files it guards are replaced atomically. The kernel frees the lock when the process
// ends, however it ends.
namespace platform {

// How long a writer waits for a lock that another process holds.
inline constexpr int kDefaultLockWaitMs = 5000;
int LockWaitMs();
// Sets the wait of every lock in this process (tests); a negative value restores the default.
void SetLockWaitForTesting(int ms);

class LockFile {
 public:
  enum class Lifetime {
    // The lock file stays for the next writer (a folder that nobody empties). One that
    // belongs to another user is replaced.
    Kept,
    // The lock file is removed when the lock is released, so that no lock file is left in
    // folders that an uninstaller empties. Another user's lock file is a writer of that
    // user at work: it is waited for, not replaced.
    RemovedOnRelease,
  };

  // Waits until the lock on the file at PATH is taken, or fails (Locked() false).
  LockFile(const QString& path, Lifetime lifetime);
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  bool Locked() const { return m_fd >= 0; }
  // After a failure: true when another process held the lock for the whole wait.
  bool HeldByAnother() const { return m_heldByAnother; }
  QString ErrorString() const { return m_error; }

 private:
  enum class Attempt { Taken, Busy, Again, Failed };
  Attempt TryOnce();
  bool Replace(const char* what);

  QString m_path;
  Lifetime m_lifetime;
  int m_fd = -1;
  int m_replacements = 0;
  bool m_heldByAnother = false;
  QString m_error;
};

}  // namespace platform
