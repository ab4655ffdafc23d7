#include "common/platform/ConfinedTree.h"

#include <QFile>
#include <QRandomGenerator>

#include "common/platform/AtomicFile.h"
#include "common/platform/FolderTree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Why opening NAME in FOLDERFD as a folder failed: a link there is a refusal of its own.
ConfinedStatus Classify(int folderFd, const char* name) {
  struct stat info {};
  if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
    return ConfinedStatus::MeetsLink;
  }
  return ConfinedStatus::CannotCreate;
}

// The root folder, opened (and created with its parents when missing).
int OpenRoot(const QString& root) {
  const QByteArray path = QFile::encodeName(root);
  int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && CreateFolderTree(root.endsWith('/') ? root : root + '/')) {
    fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  return fd;
}

// Opens the innermost of LEVELS below ROOT, creating the missing ones, never through a
// link. Returns the folder's descriptor, or -1 with *status set.
int OpenLevels(const QString& root, const QStringList& levels, ConfinedStatus* status) {
  int fd = OpenRoot(root);
  if (fd < 0) {
    *status = ConfinedStatus::CannotCreate;
    return -1;
  }
  for (const QString& level : levels) {
    const QByteArray name = QFile::encodeName(level);
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/') || name.contains('\0')) {
      ::close(fd);
      *status = ConfinedStatus::CannotCreate;
      return -1;
    }
    if (::mkdirat(fd, name.constData(), 0777) != 0 && errno != EEXIST) {
      *status = Classify(fd, name.constData());
      ::close(fd);
      return -1;
    }
    const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      *status = Classify(fd, name.constData());
      ::close(fd);
      return -1;
    }
    ::close(fd);
    fd = next;
  }
  *status = ConfinedStatus::Ok;
  return fd;
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

timespec ToTimespec(const FileStamp& stamp) {
  return stamp.set ? timespec{time_t(stamp.seconds), long(stamp.nanoseconds)} : timespec{0, UTIME_OMIT};
}

}  // namespace

ConfinedStatus CreateConfinedFolders(const QString& root, const QStringList& levels) {
  ConfinedStatus status = ConfinedStatus::Ok;
  const int fd = OpenLevels(root, levels, &status);
  if (fd >= 0) {
    ::close(fd);
  }
  return status;
}

ConfinedFile::~ConfinedFile() { Discard(); }

void ConfinedFile::Discard() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (m_folderFd >= 0) {
    if (!m_temporaryName.isEmpty()) {
      ::unlinkat(m_folderFd, m_temporaryName.constData(), 0);
    }
    ::close(m_folderFd);
    m_folderFd = -1;
  }
  m_temporaryName.clear();
}

ConfinedStatus ConfinedFile::Begin(const QString& root, const QStringList& levels, const QString& name) {
  Discard();
  m_name = QFile::encodeName(name);
  if (m_name.isEmpty() || m_name == "." || m_name == ".." || m_name.contains('/') || m_name.contains('\0')) {
    return ConfinedStatus::CannotCreate;
  }
  ConfinedStatus status = ConfinedStatus::Ok;
  m_folderFd = OpenLevels(root, levels, &status);
  if (m_folderFd < 0) {
    return status;
  }
  // A hidden name of our own beside the target; a clash with an existing file is retried.
  for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
    const QByteArray candidate =
        ".tarvik-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    m_fd = ::openat(m_folderFd, candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
    if (m_fd >= 0) {
      m_temporaryName = candidate;
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (m_fd < 0) {
    Discard();
    return ConfinedStatus::CannotCreate;
  }
  return ConfinedStatus::Ok;
}

bool ConfinedFile::Write(const char* data, qsizetype size) { return m_fd >= 0 && WriteAll(m_fd, data, size); }

ConfinedStatus ConfinedFile::Commit(quint32 mode, const FileStamp& accessed, const FileStamp& modified) {
  if (m_fd < 0) {
    return ConfinedStatus::WriteFailed;
  }
  const timespec times[2] = {ToTimespec(accessed), ToTimespec(modified)};
  // Times are a courtesy: a file system that cannot keep them still gets the file.
  ::futimens(m_fd, times);
  bool written = ::fchmod(m_fd, mode_t(mode) & 07777 & ~CurrentUmask()) == 0;
  written = ::close(m_fd) == 0 && written;
  m_fd = -1;
  if (!written) {
    Discard();
    return ConfinedStatus::WriteFailed;
  }
  // A link at the name is refused rather than replaced: it was planted, not extracted.
  struct stat existing {};
  if (::fstatat(m_folderFd, m_name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(existing.st_mode)) {
    Discard();
    return ConfinedStatus::MeetsLink;
  }
  if (::renameat(m_folderFd, m_temporaryName.constData(), m_folderFd, m_name.constData()) != 0) {
    Discard();
    return ConfinedStatus::CannotCreate;
  }
  m_temporaryName.clear();
  Discard();
  return ConfinedStatus::Ok;
}

}  // namespace platform
