#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The text of one INI file, line by line, as the private-profile functions see it:
// "[section]" lines open a section, "key=value" lines inside a section are entries,
// lines starting with ";" and every other line are kept as they stand. Section and key
// names compare without regard to case and without their surrounding blanks; the
// first matching entry wins. Writing changes only the line of the entry it sets (or
// adds one), so comments, unknown lines, line endings and the encoding survive.
class IniDocument {
 public:
  enum class Encoding { Utf8, Utf8WithBom, Utf16Le, Utf16Be };

  // An empty document for a new file: UTF-8 without byte order mark, LF line ends.
  IniDocument() = default;
  // Reads BYTES: UTF-16 with a byte order mark, else UTF-8 (with or without one).
  // Bytes that are not valid in that encoding are read leniently and mark the
  // document damaged.
  static IniDocument FromBytes(const QByteArray& bytes);

  // The entry's value with blanks and one pair of surrounding quotes removed.
  std::optional<QString> Value(const QString& section, const QString& key) const;
  // Every entry of the sections named SECTION as (key, value), in file order; where a
  // key appears twice, Value gives the first.
  QList<std::pair<QString, QString>> SectionEntries(const QString& section) const;
  // Sets the entry, adding the section and the key as needed; a value with surrounding
  // blanks or quotes is stored in quotes so that it reads back unchanged. The caller
  // checks the names and the value (IsValidSection, IsValidKey, IsValidValue).
  void SetValue(const QString& section, const QString& key, const QString& value);
  QByteArray ToBytes() const;

  // The bytes could not be decoded exactly; writing them back would lose data.
  bool IsDamaged() const { return m_damaged; }

  static bool IsValidSection(const QString& section);
  static bool IsValidKey(const QString& key);
  static bool IsValidValue(const QString& value);

 private:
  struct Line {
    QString text;
    QString ending;  // "\n", "\r\n" or empty for a last line without one
  };
  struct Entry {
    qsizetype line = -1;
    QString key;  // as written in the file
    QString value;
  };

  void SplitLines(const QString& text);
  // The first entry KEY of a section named SECTION, and the line after the last
  // entry of the first such section (or -1 when there is no such section).
  Entry FindEntry(const QString& section, const QString& key, qsizetype* insertAt) const;

  QList<Line> m_lines;
  Encoding m_encoding = Encoding::Utf8;
  QString m_newline = QStringLiteral("\n");
  bool m_damaged = false;
};
