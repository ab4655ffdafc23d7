/*
 * Writes a file that appears at its path whole through one rename. Open creates an unnamed
 * O_TMPFILE in the target's folder or else a hidden 0600 file beside it. Write appends and counts
 * bytes, and Commit links an unnamed file to a hidden name, then renames it over the target. The
 * descriptor stays open after Commit or Discard, so ReadAll and CopyTo read by offset until the
 * destructor closes it.
 */
#include "common/platform/PendingFile.h"

#include <QFile>
#include <QRandomGenerator>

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

QByteArray FolderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  // "name" gives "." and "/name" gives "/"; otherwise everything before the last slash.
  return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// ".<name>.<random>" beside PATH: hidden, and not a name another program would pick.
QByteArray HiddenName(const QByteArray& path) {
  const qsizetype nameStart = path.lastIndexOf('/') + 1;
  // The random 64-bit number is written in base 36.
  return path.left(nameStart) + '.' + path.mid(nameStart) + '.' +
         QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

mode_t UsualMode() {
  // umask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t umaskNow = ::umask(0);
  ::umask(umaskNow);
  return 0666 & ~umaskNow;
}

}  // namespace

PendingFile::~PendingFile() {
  Discard();
  if (m_fd >= 0) {
    ::close(m_fd);
  }
}

FileWriteResult PendingFile::Open(const QString& path) {
  m_target = QFile::encodeName(path);
  if (m_target.isEmpty()) {
    return Failure(FileWriteResult::Code::CannotCreateTemporary, ENOENT);
  }
  m_fd = ::open(FolderOf(m_target).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (m_fd >= 0) {
    m_unnamed = true;
    return {};
  }
  // Older kernels and some file systems have no unnamed files.
  if (errno != EOPNOTSUPP && errno != EISDIR) {
    return Failure(FileWriteResult::Code::CannotCreateTemporary, errno);
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    m_hidden = HiddenName(m_target);
    m_fd = ::open(m_hidden.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Only a name collision draws a new name, at most 100 times.
    if (m_fd >= 0 || errno != EEXIST) {
      break;
    }
  }
  if (m_fd < 0) {
    const int error = errno;
    m_hidden.clear();
    return Failure(FileWriteResult::Code::CannotCreateTemporary, error);
  }
  return {};
}

FileWriteResult PendingFile::Write(const char* data, qsizetype size) {
  if (m_fd < 0) {
    return Failure(FileWriteResult::Code::WriteFailed, EBADF);
  }
  if (!WriteAll(m_fd, data, size)) {
    return Failure(FileWriteResult::Code::WriteFailed, errno != 0 ? errno : ENOSPC);
  }
  m_size += size;
  return {};
}

// An unnamed file gets a hidden name first: a link cannot replace an existing file.
FileWriteResult PendingFile::LinkHidden() {
  // linkat through /proc/self/fd with AT_SYMLINK_FOLLOW gives the open unnamed file a name.
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray name = HiddenName(m_target);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
      m_hidden = name;
      m_unnamed = false;
      return {};
    }
    if (errno != EEXIST) {
      break;
    }
  }
  return Failure(FileWriteResult::Code::WriteFailed, errno);
}

FileWriteResult PendingFile::Commit() {
  if (m_fd < 0) {
    return Failure(FileWriteResult::Code::WriteFailed, EBADF);
  }
  if (m_unnamed) {
    if (FileWriteResult linked = LinkHidden(); !linked.Ok()) {
      return linked;
    }
  } else if (m_hidden.isEmpty()) {
    return Failure(FileWriteResult::Code::WriteFailed, ENOENT);  // committed or discarded before
  }
  // Failures are ignored: on a file system without Unix permissions the call fails while the
  // file itself is fine.
  ::fchmod(m_fd, UsualMode());
  if (::rename(m_hidden.constData(), m_target.constData()) != 0) {
    const int error = errno;
    // After a failed rename the hidden name is removed; the descriptor and bytes stay.
    Discard();
    return Failure(FileWriteResult::Code::WriteFailed, error);
  }
  // With no hidden name, a later Discard leaves the committed file alone and a second Commit fails
  // with ENOENT.
  m_hidden.clear();
  return {};
}

void PendingFile::Discard() {
  if (!m_hidden.isEmpty()) {
    ::unlink(m_hidden.constData());
    m_hidden.clear();
  }
}

QByteArray PendingFile::ReadAll() const {
  // pread by offset leaves the file position used by Write untouched.
  QByteArray bytes(m_size, Qt::Uninitialized);
  qint64 done = 0;
  while (m_fd >= 0 && done < m_size) {
    const ssize_t n = ::pread(m_fd, bytes.data() + done, size_t(m_size - done), done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // A file shorter than m_size or a read error yields an empty array, never partial bytes.
    if (n <= 0) {
      return {};
    }
    done += n;
  }
  return m_fd >= 0 ? bytes : QByteArray();
}

FileWriteResult PendingFile::CopyTo(const QString& path) const {
  PendingFile copy;
  if (FileWriteResult opened = copy.Open(path); !opened.Ok()) {
    return opened;
  }
  // On any failure the copy's destructor discards its hidden name.
  char buffer[1 << 16];
  for (qint64 done = 0; done < m_size;) {
    const ssize_t n = ::pread(m_fd, buffer, sizeof buffer, done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return Failure(FileWriteResult::Code::WriteFailed, n < 0 ? errno : EIO);
    }
    if (FileWriteResult written = copy.Write(buffer, n); !written.Ok()) {
      return written;
    }
    done += n;
  }
  return copy.Commit();
}

}  // namespace platform
