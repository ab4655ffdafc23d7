#include "common/platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

FileWriteResult Failure(FileWriteResult::Code code, int error) {
  return {code, QString::fromLocal8Bit(std::strerror(error))};
}

// The file that receives the bytes: the path itself, or the file a link at it points to.
// A dangling link has no such file and is replaced like any other path.
QByteArray TargetOf(const QString& path, bool followSymlink) {
  if (followSymlink) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty()) {
      return QFile::encodeName(canonical);
    }
  }
  return QFile::encodeName(path);
}

// Opens a new temporary file beside TARGET, readable only by us for now, and stores its
// name in *temporary. A unique name is hidden: ".<name>.XXXXXX".
int CreateTemporary(const QByteArray& target, bool fixedName, QByteArray* temporary) {
  if (fixedName) {
    *temporary = target + ".tmp";
    return ::open(temporary->constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  }
  const qsizetype nameStart = target.lastIndexOf('/') + 1;
  *temporary = target.left(nameStart) + '.' + target.mid(nameStart) + ".XXXXXX";
  return ::mkostemp(temporary->data(), O_CLOEXEC);
}

// Failures are ignored: on a file system without Unix permissions the call fails while
// the file itself is fine, and the content is what matters.
void SetMode(int fd, const QByteArray& target, const ReplaceOptions& options) {
  struct stat old {};
  if (options.keepOldMode && ::stat(target.constData(), &old) == 0) {
    ::fchmod(fd, old.st_mode & 07777);
    // Only root may give the file back to its owner; for others it already is theirs.
    [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    return;
  }
  const mode_t umaskNow = ::umask(0);
  ::umask(umaskNow);
  ::fchmod(fd, mode_t(options.newFileMode) & 07777 & ~umaskNow);
}

// The rename itself reaches the disk with the folder's entry.
void SyncFolderOf(const QByteArray& target) {
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

bool WriteAll(int fd, const char* data, qsizetype size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size_t(size));
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

FileWriteResult ReplaceFileAtomically(const QString& path, QByteArrayView bytes,
                                      const ReplaceOptions& options) {
  if (path.isEmpty()) {
    return Failure(FileWriteResult::Code::WriteFailed, ENOENT);
  }
  const QByteArray target = TargetOf(path, options.followSymlink);
  QByteArray temporary;
  const int fd = CreateTemporary(target, options.fixedTemporaryName, &temporary);
  if (fd < 0) {
    return Failure(FileWriteResult::Code::CannotCreateTemporary, errno);
  }
  SetMode(fd, target, options);
  bool done = WriteAll(fd, bytes.data(), bytes.size()) && (!options.syncToDisk || ::fsync(fd) == 0);
  int error = errno;
  if (::close(fd) != 0 && done) {
    done = false;
    error = errno;
  }
  if (done && ::rename(temporary.constData(), target.constData()) != 0) {
    done = false;
    error = errno;
  }
  if (!done) {
    ::unlink(temporary.constData());
    return Failure(FileWriteResult::Code::WriteFailed, error);
  }
  if (options.syncToDisk) {
    SyncFolderOf(target);
  }
  return {};
}

}  // namespace platform
