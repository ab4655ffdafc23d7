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

namespace {

bool IsPlainName(const QByteArray& name) {
  return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

// Why opening NAME in FOLDERFD as a folder failed with ERROR: a link there is a refusal
// of its own; a name that is not there, or not a folder, cannot hold the entry.
ConfinedRemoval ClassifyRemovalOpen(int folderFd, const char* name, int error) {
  struct stat info {};
  if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
    return ConfinedRemoval::MeetsLink;
  }
  return error == ENOENT || error == ENOTDIR ? ConfinedRemoval::Missing : ConfinedRemoval::Failed;
}

// Opens NAME in FOLDERFD as a folder, never through a link, and closes FOLDERFD. A
// descriptor of the O_PATH kind is enough for the *at calls and needs no read permission.
int OpenRemovalLevel(int folderFd, const QByteArray& name, ConfinedRemoval* status) {
  const int next = ::openat(folderFd, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (next < 0) {
    *status = ClassifyRemovalOpen(folderFd, name.constData(), errno);
  }
  ::close(folderFd);
  return next;
}

// ROOT as given, then each of LEVELS without following a link. Returns the innermost
// folder's descriptor, or -1 with *status set.
int OpenRemovalFolder(const QString& root, const QStringList& levels, ConfinedRemoval* status) {
  const QByteArray path = QFile::encodeName(root);
  if (!path.startsWith('/') || path.contains('\0') || root.split('/').contains(QLatin1String(".."))) {
    *status = ConfinedRemoval::Refused;
    return -1;
  }
  int fd = ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *status = errno == ENOENT || errno == ENOTDIR ? ConfinedRemoval::Missing : ConfinedRemoval::Failed;
    return -1;
  }
  for (qsizetype i = 0; i < levels.size() && fd >= 0; ++i) {
    const QByteArray name = QFile::encodeName(levels.at(i));
    if (!IsPlainName(name)) {
      ::close(fd);
      *status = ConfinedRemoval::Refused;
      return -1;
    }
    fd = OpenRemovalLevel(fd, name, status);
  }
  return fd;
}

ConfinedRemoval RemoveEntryIn(int folderFd, const char* name, ConfinedKind kind) {
  struct stat info {};
  if (kind == ConfinedKind::File) {
    if (::unlinkat(folderFd, name, 0) == 0) {
      return ConfinedRemoval::Removed;
    }
    const int error = errno;
    if (error == ENOENT) {
      return ConfinedRemoval::Missing;
    }
    // unlink refuses a folder with EISDIR here, with EPERM elsewhere.
    const bool folder = ::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
    return folder ? ConfinedRemoval::Kept : ConfinedRemoval::Failed;
  }
  if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? ConfinedRemoval::Missing : ConfinedRemoval::Failed;
  }
  if (S_ISLNK(info.st_mode)) {
    return ::unlinkat(folderFd, name, 0) == 0 ? ConfinedRemoval::Removed : ConfinedRemoval::Failed;
  }
  if (!S_ISDIR(info.st_mode)) {
    return ConfinedRemoval::Kept;
  }
  if (::unlinkat(folderFd, name, AT_REMOVEDIR) == 0) {
    return ConfinedRemoval::Removed;
  }
  switch (errno) {
    case ENOENT:
      return ConfinedRemoval::Missing;
    case ENOTEMPTY:
    case EEXIST:
      return ConfinedRemoval::Kept;
    default:
      return ConfinedRemoval::Failed;
  }
}

}  // namespace

ConfinedRemoval RemoveConfined(const QString& root, const QStringList& levels, const QString& name,
                               ConfinedKind kind) {
  const QByteArray entry = QFile::encodeName(name);
  if (!IsPlainName(entry)) {
    return ConfinedRemoval::Refused;
  }
  ConfinedRemoval status = ConfinedRemoval::Failed;
  const int fd = OpenRemovalFolder(root, levels, &status);
  if (fd < 0) {
    return status;
  }
  status = RemoveEntryIn(fd, entry.constData(), kind);
  ::close(fd);
  return status;
}

}  // namespace platform
