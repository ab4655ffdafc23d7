#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The outcome of an INI write, with a message for people when it failed.
struct IniWriteResult {
  enum class Code { Ok, InvalidName, InvalidValue, UnreadableFile, DamagedFile, WriteFailed };
  Code code = Code::Ok;
  QString message;
  bool Ok() const { return code == Code::Ok; }
};

// One value to write.
struct IniEntry {
  QString section;
  QString key;
  QString value;
};

// One INI file, read and written one value at a time with the semantics of the
// private-profile functions: section and key names compare without regard to case,
// anything missing reads as the given default, and a write creates the file, the
// section and the key as needed. Nothing is cached: every call goes to the file, so a
// second reader (object or process) sees a write at once.
//
// Files are read as UTF-16 with a byte order mark, or else as UTF-8 (with or without
// one), and written back in the encoding they were read in; new files are UTF-8
// without byte order mark, with LF line ends. A write replaces the file atomically
// (temporary file beside it, renamed over it, permissions kept), so a reader never sees
// half a file; writers in several processes take turns on a private lock file beside it
// (".<name>.lock", removed after each write; see platform::LockFile), so that none of
// them loses another's keys, and a writer that cannot get the lock within a few seconds
// fails instead of waiting for good. Values are single lines:
// a value with CR or LF is refused, as is a file that is not valid text (writing it
// back would lose bytes).
class CIniFile {
 public:
  // At most this many characters of a value are returned.
  static constexpr int kMaxValueLength = 4095;

  explicit CIniFile(const QString& path) : m_path(path) {}

  const QString& Path() const { return m_path; }

  // The value, or DEFAULTVALUE when the file, the section or the key is missing; cut
  // to kMaxValueLength characters.
  QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
  // The leading decimal integer of the value (blanks and a sign allowed before the
  // digits; 0 when there are none), or DEFAULTVALUE when the key is missing.
  int ReadInt(const QString& section, const QString& key, int defaultValue) const;
  // Every entry of SECTION as (key, value) in file order, values cut as ReadString cuts
  // them; empty when the file or the section is missing. One read of the file, for
  // callers that read many keys of one section.
  QList<std::pair<QString, QString>> ReadSection(const QString& section) const;
  // Writes the value; true when it is in the file.
  bool WriteString(const QString& section, const QString& key, const QString& value);

  // The whole value (not cut), or nothing when the file, the section or the key is missing.
  std::optional<QString> Find(const QString& section, const QString& key) const;
  // WriteString with the reason of a failure.
  IniWriteResult Write(const QString& section, const QString& key, const QString& value);
  // Writes every entry, in order, with one rewrite of the file: all of them or none.
  // For callers that record many values at once (one value per copied file).
  IniWriteResult WriteEntries(const QList<IniEntry>& entries);

 private:
  QString m_path;
};
