/*
 * Copies a regular file into place by writing a hidden temporary file beside the target and
 * renaming it over the target. Fd owns a descriptor and closes it when it goes out of scope, while
 * its Close method lets the caller see whether closing failed. CopyBytes moves the data, and
 * CopyFileReplacing opens, checks, sets the mode and renames. Failure builds its message from
 * errno at the moment it is called, so errno has to be set right before each call to it.
 */
#include "common/platform/FileCopy.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "common/platform/AtomicFile.h"

namespace platform {
namespace {

class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) {
      close(m_fd);
    }
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return m_fd; }
  // Closes now, so that a failing close is seen.
  bool Close() {
    const int fd = m_fd;
    m_fd = -1;
    // m_fd is cleared first, so the destructor will not close the descriptor a second time.
    return close(fd) == 0;
  }

 private:
  int m_fd;
};

FileCopyResult Failure(const QString& what, const QString& path) {
  return {false, QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(strerror(errno)))};
}

// The kernel copies between the files where it can; plain reads and writes otherwise
// (another file system, or a kernel without copy_file_range).
bool CopyBytes(int from, int to, off_t size) {
  off_t left = size;
  while (left > 0) {
    // With null offsets, each file's own position is used and advanced. A return of 0, which
    // happens when the source has shrunk, ends the loop.
    const ssize_t copied = copy_file_range(from, nullptr, to, nullptr, size_t(left), 0);
    if (copied < 0 && errno == EINTR) {
      continue;
    }
    if (copied <= 0) {
      break;
    }
    left -= copied;
  }
  if (left == 0) {
    return true;
  }
  // The fallback resumes where the kernel copy stopped. For example, if 40 of 100 bytes were
  // copied, the source is moved to offset 40, and the target's position is already there.
  if (lseek(from, size - left, SEEK_SET) < 0) {
    return false;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return false;
    }
    // Reading goes on to the real end of the source rather than stopping at the stat size, so a
    // file that grew is still copied in full.
    if (got == 0) {
      return true;
    }
    if (!WriteAll(to, buffer, got)) {
      return false;
    }
  }
}

}  // namespace

FileCopyResult CopyFileReplacing(const QString& source, const QString& target) {
  const Fd from(open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  struct stat info;
  if (from.Get() < 0 || fstat(from.Get(), &info) != 0) {
    return Failure(QStringLiteral("cannot read"), source);
  }
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return Failure(QStringLiteral("not a regular file:"), source);
  }
  const QFileInfo place(target);
  QByteArray temporary = QFile::encodeName(place.absolutePath() + QStringLiteral("/.") + place.fileName() +
                                           QStringLiteral(".XXXXXX"));
  Fd to(mkostemp(temporary.data(), O_CLOEXEC));
  if (to.Get() < 0) {
    return Failure(QStringLiteral("cannot create a file beside"), target);
  }
  const bool written =
      CopyBytes(from.Get(), to.Get(), info.st_size) && fchmod(to.Get(), info.st_mode & 0777) == 0;
  // The saved value is needed because close or rename may overwrite errno before it is reported.
  const int savedErrno = errno;
  // Close runs first in every case. The rename is tried only when the close succeeded and the data
  // was written.
  if (!to.Close() || !written || rename(temporary.constData(), QFile::encodeName(target).constData()) != 0) {
    const int reason = written ? errno : savedErrno;
    unlink(temporary.constData());
    // unlink may change errno, so the chosen reason is put back before Failure reads it.
    errno = reason;
    return Failure(QStringLiteral("cannot write"), target);
  }
  return {true, {}};
}

}  // namespace platform
