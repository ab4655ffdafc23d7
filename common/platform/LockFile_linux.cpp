#include "common/platform/LockFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace platform {
namespace {

std::atomic<int> g_lockWaitMs{-1};

// More replacements than this in one wait means someone keeps planting files.
constexpr int kMaxReplacements = 8;
// Files that change under our hands more often than this in a row are waited for like a held lock.
constexpr int kMaxRetries = 64;
constexpr std::chrono::milliseconds kFirstPause{1};
constexpr std::chrono::milliseconds kLongestPause{10};

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

int LockWaitMs() {
  const int ms = g_lockWaitMs.load();
  return ms < 0 ? kDefaultLockWaitMs : ms;
}

void SetLockWaitForTesting(int ms) { g_lockWaitMs.store(ms); }

LockFile::LockFile(const QString& path, Lifetime lifetime) : m_path(path), m_lifetime(lifetime) {
  // The system's monotonic clock, not the test clock of SteadyClock.h: a test clock that
  // stands still would make the wait endless.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(LockWaitMs());
  std::chrono::milliseconds pause = kFirstPause;
  // A file replaced or released under our hands is tried again at once, a held lock
  // after a pause that grows; only the held lock counts against the wait.
  for (int retries = 0;;) {
    const Attempt attempt = TryOnce();
    if (attempt == Attempt::Taken || attempt == Attempt::Failed) {
      return;
    }
    if (attempt == Attempt::Again && ++retries <= kMaxRetries) {
      continue;
    }
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      m_heldByAnother = true;
      m_error = QStringLiteral("%1 is locked by another process").arg(m_path);
      return;
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, kLongestPause);
  }
}

LockFile::~LockFile() {
  if (m_fd < 0) {
    return;
  }
  // Removed while still locked: a writer waiting on this file then finds that the path no
  // longer names it and starts over with a new one.
  if (m_lifetime == Lifetime::RemovedOnRelease) {
    ::unlink(QFile::encodeName(m_path).constData());
  }
  ::close(m_fd);
}

bool LockFile::Replace(const char* what) {
  if (++m_replacements > kMaxReplacements) {
    m_error = QStringLiteral("the lock file %1 keeps being replaced by %2").arg(m_path, what);
    return false;
  }
  if (::unlink(QFile::encodeName(m_path).constData()) != 0 && errno != ENOENT) {
    m_error = QStringLiteral("cannot replace the lock file %1, which is %2: %3")
                  .arg(m_path, QString::fromLatin1(what), ErrnoText(errno));
    return false;
  }
  return true;
}

LockFile::Attempt LockFile::TryOnce() {
  const QByteArray path = QFile::encodeName(m_path);
  // O_NOFOLLOW: a link in the lock file's place is never followed. O_NONBLOCK: a pipe
  // there never stops the writer. O_CLOEXEC: a started program never inherits the lock.
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    const int error = errno;
    struct stat info {};
    const bool present = ::lstat(path.constData(), &info) == 0;
    if (present && S_ISLNK(info.st_mode)) {
      return Replace("a link") ? Attempt::Again : Attempt::Failed;
    }
    if (present && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
      return Replace("no regular file") ? Attempt::Again : Attempt::Failed;
    }
    if (error == EACCES && present && S_ISREG(info.st_mode)) {
      if (m_lifetime == Lifetime::RemovedOnRelease) {
        return Attempt::Busy;
      }
      return Replace("another user's file") ? Attempt::Again : Attempt::Failed;
    }
    m_error = QStringLiteral("cannot open the lock file %1: %2").arg(m_path, ErrnoText(error));
    return Attempt::Failed;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    m_error = QStringLiteral("cannot examine the lock file %1: %2").arg(m_path, ErrnoText(errno));
    ::close(fd);
    return Attempt::Failed;
  }
  // Removed by its last holder between our open and now: not a planted file, just gone.
  // Treating it as one would unlink whatever now stands at the path, which may be the
  // next writer's lock file, held: two writers would then hold "the" lock at once.
  if (opened.st_nlink == 0) {
    ::close(fd);
    return Attempt::Again;
  }
  const char* wrong = !S_ISREG(opened.st_mode)      ? "no regular file"
                      : opened.st_nlink != 1        ? "a file with a second name"
                      : (opened.st_mode & 077) != 0 ? "open to other users"
                      : m_lifetime == Lifetime::Kept && opened.st_uid != ::geteuid() ? "another user's file"
                                                                                     : nullptr;
  if (wrong != nullptr) {
    // Only the file we examined is replaced, never one that took its place meanwhile.
    struct stat there {};
    const bool same = ::lstat(path.constData(), &there) == 0 && SameFile(there, opened);
    ::close(fd);
    if (!same) {
      return Attempt::Again;
    }
    return Replace(wrong) ? Attempt::Again : Attempt::Failed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK || error == EINTR) {
      return error == EINTR ? Attempt::Again : Attempt::Busy;
    }
    m_error = QStringLiteral("cannot lock %1: %2").arg(m_path, ErrnoText(error));
    return Attempt::Failed;
  }
  // The holder before us may have removed or replaced the file while we waited for it:
  // the lock counts only while the path still names the file we locked.
  struct stat now {};
  if (::lstat(path.constData(), &now) != 0 || !SameFile(now, opened)) {
    ::close(fd);
    return Attempt::Again;
  }
  // A umask that took the owner's write bit would lock out the next writer of this user.
  if (opened.st_uid == ::geteuid() && (opened.st_mode & 0600) != 0600) {
    ::fchmod(fd, 0600);
  }
  m_fd = fd;
  return Attempt::Taken;
}

}  // namespace platform
