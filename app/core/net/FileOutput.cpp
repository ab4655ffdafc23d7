#include "FileOutput.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool WriteAll(int fd, const char* data, qint64 count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(count, 1 << 30)));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    data += n;
    count -= n;
  }
  return true;
}

// The permissions of a freshly created file under the current umask.
mode_t NormalMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool WriteBufferToFile(qint64 nCount, const QString& strPath, const char* pData) {
  if (nCount < 0 || (pData == nullptr && nCount != 0) || strPath.isEmpty()) {
    return false;
  }
  const QFileInfo target(strPath);
  QByteArray temp = QFile::encodeName(target.absolutePath() + "/." + target.fileName() + ".XXXXXX");
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  // No fsync: the rename alone keeps the earlier file whole if we fail or are killed; surviving a
  // power loss is not worth its cost for files that are downloaded again at the next start.
  const bool written = WriteAll(fd, pData, nCount) && ::fchmod(fd, NormalMode()) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temp.constData(), QFile::encodeName(strPath).constData()) != 0) {
    ::unlink(temp.constData());
    return false;
  }
  return true;
}
