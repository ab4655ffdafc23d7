#include "common/IniFile.h"

#include <QFile>
#include <QFileInfo>

#include <climits>

#include "common/IniDocument.h"
#include "common/platform/AtomicFile.h"
#include "common/platform/LockFile.h"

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

// Replaces PATH with BYTES atomically, keeping the old file's permissions and owner and
// writing through a symbolic link to its target instead of replacing the link.
// No fsync: like the profile functions' flush, the value goes to the system, not to
// the platter. The rename alone guarantees that no reader, and no crash of this
// program, ever sees a half-written file; syncing every record of a large install
// would cost seconds.
IniWriteResult ReplaceFile(const QString& path, const QByteArray& bytes) {
  platform::ReplaceOptions options;
  options.followSymlink = true;
  options.keepOldMode = true;
  const platform::FileWriteResult result = platform::ReplaceFileAtomically(path, bytes, options);
  if (result.Ok()) {
    return {};
  }
  const QString message = result.code == platform::FileWriteResult::Code::CannotCreateTemporary
                              ? QStringLiteral("cannot create a file beside %1: %2")
                              : QStringLiteral("cannot write %1: %2");
  return Failure(IniWriteResult::Code::WriteFailed, message.arg(path, result.message));
}

// The lock of the writers of PATH: ".<name>.lock" beside the file that a write replaces
// (a link's target is written in place). Not a lock on the file itself, which is replaced
// by a rename (a lock on the old file would guard nothing) and which any user who may read
// it could hold with a shared record lock; not a lock on the folder, which any user who may
// read the folder could hold.
QString LockFileOf(const QString& path) {
  const QString canonical = QFileInfo(path).canonicalFilePath();
  const QFileInfo target(canonical.isEmpty() ? path : canonical);
  return target.absolutePath() + "/." + target.fileName() + ".lock";
}

}  // namespace

std::optional<QString> CIniFile::Find(const QString& section, const QString& key) const {
  QFile file(m_path);
  // A folder, a pipe or a device is no INI file; opening a pipe would block for good.
  if (!QFileInfo(m_path).isFile() || !file.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  return IniDocument::FromBytes(file.readAll()).Value(section, key);
}

QList<std::pair<QString, QString>> CIniFile::ReadSection(const QString& section) const {
  QFile file(m_path);
  if (!QFileInfo(m_path).isFile() || !file.open(QIODevice::ReadOnly)) {
    return {};
  }
  QList<std::pair<QString, QString>> entries = IniDocument::FromBytes(file.readAll()).SectionEntries(section);
  for (auto& entry : entries) {
    entry.second = CutValue(entry.second);
  }
  return entries;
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
  return WriteEntries({{section, key, value}});
}

IniWriteResult CIniFile::WriteEntries(const QList<IniEntry>& entries) {
  for (const IniEntry& entry : entries) {
    if (!IniDocument::IsValidSection(entry.section) || !IniDocument::IsValidKey(entry.key)) {
      return Failure(IniWriteResult::Code::InvalidName,
                     QStringLiteral("invalid section or key name \"[%1] %2\"").arg(entry.section, entry.key));
    }
    if (!IniDocument::IsValidValue(entry.value)) {
      return Failure(IniWriteResult::Code::InvalidValue, QStringLiteral("a value must be one line of text"));
    }
  }
  if (entries.isEmpty()) {
    return {};
  }
  // Read-modify-write under a lock, so that two processes writing one file (the
  // installer and the uninstaller, two installers) do not drop each other's keys.
  // The lock file goes when the write is done: none is left in folders that an
  // uninstaller empties.
  const platform::LockFile lock(LockFileOf(m_path), platform::LockFile::Lifetime::RemovedOnRelease);
  if (!lock.Locked()) {
    return Failure(IniWriteResult::Code::WriteFailed,
                   lock.HeldByAnother()
                       ? QStringLiteral("%1 is locked by another process; nothing was changed").arg(m_path)
                       : lock.ErrorString());
  }
  IniDocument document;
  QFile file(m_path);
  const QFileInfo info(m_path);
  if (info.exists() || info.isSymLink()) {
    if (!info.isFile()) {
      return Failure(IniWriteResult::Code::UnreadableFile,
                     QStringLiteral("%1 is not a regular file; left unchanged").arg(m_path));
    }
    if (!file.open(QIODevice::ReadOnly)) {
      return Failure(IniWriteResult::Code::UnreadableFile,
                     QStringLiteral("cannot read %1: %2").arg(m_path, file.errorString()));
    }
    document = IniDocument::FromBytes(file.readAll());
    file.close();
    if (document.IsDamaged()) {
      return Failure(IniWriteResult::Code::DamagedFile,
                     QStringLiteral("%1 is not valid UTF-8 or UTF-16 text; left unchanged").arg(m_path));
    }
  }
  for (const IniEntry& entry : entries) {
    document.SetValue(entry.section, entry.key, entry.value);
  }
  return ReplaceFile(m_path, document.ToBytes());
}
