#include "IniFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "IniDocument.h"

namespace {

QString CutValue(const QString& value) {
  if (value.size() <= CIniFile::kMaxValueLength) {
    return value;
  }
  qsizetype length = CIniFile::kMaxValueLength;
  if (value.at(length - 1).isHighSurrogate()) {
    --length;
  }
  return value.left(length);
}

// Leading blanks, an optional sign and decimal digits; clamped to the int range.
int LeadingInteger(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && (text.at(i) == ' ' || text.at(i) == '\t')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text.at(i) == '-' || text.at(i) == '+')) {
    negative = text.at(i) == '-';
    ++i;
  }
  qint64 magnitude = 0;
  for (; i < text.size() && text.at(i) >= '0' && text.at(i) <= '9'; ++i) {
    magnitude = qMin<qint64>(magnitude * 10 + (text.at(i).unicode() - '0'), qint64(INT_MAX) + 1);
  }
  const qint64 value = negative ? -magnitude : magnitude;
  return int(qBound(qint64(INT_MIN), value, qint64(INT_MAX)));
}

IniWriteResult Failure(IniWriteResult::Code code, const QString& message) { return {code, message}; }

QString SystemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool WriteAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    done += written;
  }
  return true;
}

// Replaces PATH with BYTES atomically: a temporary file in the same folder takes over
// the old file's permissions and owner, then is renamed over it. On failure the old
// file is untouched and the temporary removed.
IniWriteResult ReplaceFile(const QString& path, const QByteArray& bytes) {
  // Write through a symbolic link to its target instead of replacing the link.
  const QString canonical = QFileInfo(path).canonicalFilePath();
  const QByteArray target = QFile::encodeName(canonical.isEmpty() ? path : canonical);
  QByteArray temporary = target + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    return Failure(IniWriteResult::Code::WriteFailed,
                   QStringLiteral("cannot create a file beside %1: %2").arg(path, SystemError()));
  }
  struct stat existing {};
  const mode_t umaskNow = ::umask(0);
  ::umask(umaskNow);
  if (::stat(target.constData(), &existing) == 0) {
    ::fchmod(fd, existing.st_mode & 07777);
    // Only root may give the file back to its owner; for others it already is theirs.
    [[maybe_unused]] const int ignored = ::fchown(fd, existing.st_uid, existing.st_gid);
  } else {
    ::fchmod(fd, 0666 & ~umaskNow);
  }
  // No fsync: like the profile functions' flush, the value goes to the system, not to
  // the platter. The rename alone guarantees that no reader, and no crash of this
  // program, ever sees a half-written file; syncing every record of a large install
  // would cost seconds.
  const bool written = WriteAll(fd, bytes);
  const QString writeError = SystemError();
  if (::close(fd) != 0 || !written || ::rename(temporary.constData(), target.constData()) != 0) {
    const QString error = written ? SystemError() : writeError;
    ::unlink(temporary.constData());
    return Failure(IniWriteResult::Code::WriteFailed, QStringLiteral("cannot write %1: %2").arg(path, error));
  }
  return {};
}

}  // namespace

std::optional<QString> CIniFile::Find(const QString& section, const QString& key) const {
  QFile file(m_strPath);
  // A folder, a pipe or a device is no INI file; opening a pipe would block for good.
  if (!QFileInfo(m_strPath).isFile() || !file.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  return IniDocument::FromBytes(file.readAll()).Value(section, key);
}

QString CIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
  return CutValue(Find(section, key).value_or(defaultValue));
}

int CIniFile::ReadInt(const QString& section, const QString& key, int defaultValue) const {
  const std::optional<QString> value = Find(section, key);
  return value.has_value() ? LeadingInteger(*value) : defaultValue;
}

bool CIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  return Write(section, key, value).Ok();
}

IniWriteResult CIniFile::Write(const QString& section, const QString& key, const QString& value) {
  if (!IniDocument::IsValidSection(section) || !IniDocument::IsValidKey(key)) {
    return Failure(IniWriteResult::Code::InvalidName,
                   QStringLiteral("invalid section or key name \"[%1] %2\"").arg(section, key));
  }
  if (!IniDocument::IsValidValue(value)) {
    return Failure(IniWriteResult::Code::InvalidValue, QStringLiteral("a value must be one line of text"));
  }
  IniDocument document;
  QFile file(m_strPath);
  const QFileInfo info(m_strPath);
  if (info.exists() || info.isSymLink()) {
    if (!info.isFile()) {
      return Failure(IniWriteResult::Code::UnreadableFile,
                     QStringLiteral("%1 is not a regular file; left unchanged").arg(m_strPath));
    }
    if (!file.open(QIODevice::ReadOnly)) {
      return Failure(IniWriteResult::Code::UnreadableFile,
                     QStringLiteral("cannot read %1: %2").arg(m_strPath, file.errorString()));
    }
    document = IniDocument::FromBytes(file.readAll());
    file.close();
    if (document.IsDamaged()) {
      return Failure(IniWriteResult::Code::DamagedFile,
                     QStringLiteral("%1 is not valid UTF-8 or UTF-16 text; left unchanged").arg(m_strPath));
    }
  }
  document.SetValue(section, key, value);
  return ReplaceFile(m_strPath, document.ToBytes());
}
