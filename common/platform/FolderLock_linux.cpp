/*
 * Takes an exclusive flock on the folder, opened read-only, and keeps the descriptor in m_fd; the
 * destructor closes it, which releases the lock.
 */
#include "common/platform/FolderLock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

FolderLock::FolderLock(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int error = errno;
  if (fd >= 0) {
    int locked = 0;
    // flock blocks until the lock is free; EINTR from a signal restarts the wait, and any other
    // error ends it.
    while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    error = errno;
    if (locked == 0) {
      m_fd = fd;
      return;
    }
    ::close(fd);
  }
  m_error = QStringLiteral("cannot lock the folder %1: %2")
                .arg(folder, QString::fromLocal8Bit(std::strerror(error)));
}

FolderLock::~FolderLock() {
  if (m_fd >= 0) {
    ::close(m_fd);
  }
}

}  // namespace platform
