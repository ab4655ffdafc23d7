#include "common/platform/FileAccess.h"

#include <QFile>

#include "common/platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

QString SystemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Reads FD to its end; false with errno set on failure.
bool ReadToEnd(int fd, qint64 maxSize, QByteArray* bytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    return false;
  }
  if (info.st_size > maxSize) {
    errno = EFBIG;
    return false;
  }
  // One unit more than the size says, to see the end at once; files that grow while
  // they are read (or report no size) take more rounds.
  bytes->resize(qsizetype(info.st_size) + 1);
  qsizetype used = 0;
  for (;;) {
    if (used == bytes->size()) {
      if (bytes->size() > maxSize) {
        errno = EFBIG;
        return false;
      }
      bytes->resize(bytes->size() * 2);
    }
    const ssize_t got = ::read(fd, bytes->data() + used, size_t(bytes->size() - used));
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (got == 0) {
      break;
    }
    used += got;
  }
  bytes->truncate(used);
  return true;
}

}  // namespace

bool ReadWholeFile(const QString& path, qint64 maxSize, QByteArray* bytes, QString* reason) {
  bytes->clear();
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *reason = SystemMessage(errno);
    return false;
  }
  const bool read = ReadToEnd(fd, maxSize, bytes);
  const int error = errno;
  ::close(fd);
  if (!read) {
    bytes->clear();
    *reason = SystemMessage(error);
  }
  return read;
}

bool AppendToFile(const QString& path, QByteArrayView bytes, QByteArrayView prefixWhenEmpty) {
  // O_APPEND: every write lands at the end, even with a second writer. O_NONBLOCK: a
  // pipe in the file's place must not stop the program. O_NOFOLLOW, and no second name:
  // a link planted in the file's place must not make a program running as root append
  // to the file it points to.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
  if (fd < 0) {
    return false;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
    ::close(fd);
    return false;
  }
  QByteArray all;
  if (!prefixWhenEmpty.isEmpty() && status.st_size == 0) {
    all = prefixWhenEmpty.toByteArray();
  }
  all += bytes;
  const bool written = WriteAll(fd, all.constData(), all.size());
  return ::close(fd) == 0 && written;
}

}  // namespace platform
