#include "common/platform/NamedLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/platform/KnownFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The runtime folder is private to the user: create it with mode 0700 when missing,
// and refuse one that belongs to someone else (the fallback lives in a shared temp
// folder, where another user could have made it first and planted lock files).
bool EnsurePrivateFolder(const QString& folder, QString* error) {
  const QString clean = QDir::cleanPath(folder);
  const QByteArray path = QFile::encodeName(clean);
  QDir().mkpath(QFileInfo(clean).path());
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
    const int failure = errno;
    *error = QStringLiteral("cannot create the folder %1: %2").arg(clean, ErrnoText(failure));
    return false;
  }
  struct stat info {};
  if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    *error = QStringLiteral("%1 is not a folder").arg(clean);
    return false;
  }
  if (info.st_uid != ::geteuid()) {
    *error = QStringLiteral("the folder %1 belongs to another user").arg(clean);
    return false;
  }
  return true;
}

}  // namespace

NamedLock::NamedLock(const QString& name) : m_name(name) {}

NamedLock::~NamedLock() { Unlock(); }

QString NamedLock::LockFilePath(const QString& name) {
  QString fileName = name;
  // A slash would name another folder and NUL ends a file name early; blanks stay.
  fileName.replace('/', '_').replace(QChar(0), '_');
  return RuntimeFolder() + fileName + ".lock";
}

bool NamedLock::TryLock() {
  if (m_fd >= 0) {
    return true;
  }
  m_error.clear();
  m_heldByAnother = false;
  if (!EnsurePrivateFolder(RuntimeFolder(), &m_error)) {
    return false;
  }
  const QString path = LockFilePath(m_name);
  // O_CLOEXEC: a started program must not keep the lock alive after we end.
  // O_NOFOLLOW: a link planted under the lock's name is not followed.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    m_error = QStringLiteral("cannot open the lock file %1: %2").arg(path, ErrnoText(errno));
    return false;
  }
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    ::close(fd);
    m_heldByAnother = error == EWOULDBLOCK;
    m_error = error == EWOULDBLOCK ? QStringLiteral("the lock \"%1\" is held by another holder").arg(m_name)
                                   : QStringLiteral("cannot lock %1: %2").arg(path, ErrnoText(error));
    return false;
  }
  m_fd = fd;
  return true;
}

void NamedLock::Unlock() {
  // The lock file stays: removing it would let a third process lock a new file of the
  // same name while a second one still waits on the old one.
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

}  // namespace platform
