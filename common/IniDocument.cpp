/*
 * Reads, edits and rewrites ini text while keeping the lines it does not touch as they were.
 * FromBytes picks the encoding from a byte order mark and splits the text into lines, each keeping
 * its own line end. Lookups scan those lines for a section and a key, both compared without regard
 * to case. SetValue edits or inserts a single line. ToBytes joins the lines and encodes them again
 * with the same byte order mark.
 */
#include "common/IniDocument.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

bool IsBlank(QChar c) { return c == ' ' || c == '\t'; }

// Views, not copies: every lookup scans the whole file.
QStringView TrimBlanks(QStringView text) {
  while (!text.isEmpty() && IsBlank(text.front())) {
    text = text.sliced(1);
  }
  while (!text.isEmpty() && IsBlank(text.back())) {
    text.chop(1);
  }
  return text;
}

bool SameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The section name of a "[name]" line (without the brackets and blanks), or nothing
// when the line does not open a section. A missing "]" takes the rest of the line.
std::optional<QStringView> SectionName(QStringView trimmedLine) {
  if (!trimmedLine.startsWith('[')) {
    return std::nullopt;
  }
  const qsizetype close = trimmedLine.lastIndexOf(']');
  // close > 0 means a ']' follows the opening '[': "[]" gives an empty name and "[a" gives "a".
  return TrimBlanks(close > 0 ? trimmedLine.sliced(1, close - 1) : trimmedLine.sliced(1));
}

// One pair of matching quotes around a value is not part of it.
QStringView Unquote(QStringView value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.sliced(1, value.size() - 2);
  }
  return value;
}

// VALUE as written to the file. Reading drops surrounding blanks and one pair of
// quotes, so a value that has either is wrapped in quotes to read back unchanged.
QString Stored(const QString& value) {
  const bool changedByReading =
      TrimBlanks(value).size() != value.size() || Unquote(value).size() != value.size();
  // For example, " a" would read back as "a" and 'b' as b, so both are wrapped in double quotes,
  // which reading strips again; "a b" reads back unchanged and is stored bare.
  return changedByReading ? '"' + value + '"' : value;
}

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LeBom("\xFF\xFE", 2);
const QByteArray kUtf16BeBom("\xFE\xFF", 2);

}  // namespace

IniDocument IniDocument::FromBytes(const QByteArray& bytes) {
  IniDocument document;
  QString text;
  // An odd byte count marks the document damaged, since UTF-16 comes in 2-byte units.
  if (bytes.startsWith(kUtf16LeBom) || bytes.startsWith(kUtf16BeBom)) {
    const bool bigEndian = bytes.startsWith(kUtf16BeBom);
    document.m_encoding = bigEndian ? Encoding::Utf16Be : Encoding::Utf16Le;
    document.m_damaged = bytes.size() % 2 != 0;
    // Qt's UTF-16 decoder copies code units as they are and holds back an odd last byte.
    QStringDecoder decoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                           QStringConverter::Flag::ConvertInitialBom);
    // ConvertInitialBom keeps a byte order mark at the start of the remaining bytes as text
    // instead of dropping it. The first mark is already cut off here and is written back by
    // ToBytes.
    text = decoder(bytes.mid(2));
  } else {
    const bool bom = bytes.startsWith(kUtf8Bom);
    document.m_encoding = bom ? Encoding::Utf8WithBom : Encoding::Utf8;
    // Keep a second byte order mark as text, so that the file comes back unchanged.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    text = decoder(bom ? bytes.mid(3) : bytes);
    // Bytes that are not valid UTF-8 mark the document damaged, but they still yield text.
    document.m_damaged = decoder.hasError();
  }
  document.SplitLines(text);
  return document;
}

// For example, "a\r\nb" gives the lines ("a", "\r\n") and ("b", ""). The first line end found
// becomes m_newline, the one inserted lines get. A '\r' not followed by '\n' stays in the line's
// text, and empty text gives no lines.
void IniDocument::SplitLines(const QString& text) {
  m_lines.clear();
  bool newlineKnown = false;
  qsizetype start = 0;
  while (start < text.size()) {
    const qsizetype lf = text.indexOf('\n', start);
    if (lf < 0) {
      m_lines.append({text.mid(start), QString()});
      break;
    }
    const bool crlf = lf > start && text.at(lf - 1) == '\r';
    const QString ending = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    m_lines.append({text.mid(start, lf - start - (crlf ? 1 : 0)), ending});
    if (!newlineKnown) {
      m_newline = ending;
      newlineKnown = true;
    }
    start = lf + 1;
  }
}

// Returns the first line, in file order, whose key matches inside any section with the wanted
// name, with its key as written and its value trimmed and unquoted. Through insertAt it also tells
// where a new key would go: after the last key line of the first matching section, or after its
// header when it has none, or -1 when no such section exists.
IniDocument::Entry IniDocument::FindEntry(const QString& section, const QString& key,
                                          qsizetype* insertAt) const {
  const QStringView wantedSection = TrimBlanks(section);
  const QStringView wantedKey = TrimBlanks(key);
  if (insertAt != nullptr) {
    *insertAt = -1;
  }
  bool inSection = false;
  bool firstSection = true;
  for (qsizetype i = 0; i < m_lines.size(); ++i) {
    const QStringView trimmed = TrimBlanks(m_lines.at(i).text);
    const std::optional<QStringView> name = SectionName(trimmed);
    if (name.has_value()) {
      // Leaving the first matching section freezes insertAt, so later sections with the same name
      // never move it.
      if (inSection) {
        firstSection = false;
      }
      inSection = SameName(*name, wantedSection);
      if (inSection && firstSection && insertAt != nullptr && *insertAt < 0) {
        *insertAt = i + 1;
      }
      continue;
    }
    const qsizetype equals = trimmed.indexOf('=');
    // Lines outside the section, comments starting with ';' and lines without '=' are skipped, so
    // blank lines and comments never move insertAt.
    if (!inSection || trimmed.startsWith(';') || equals < 0) {
      continue;
    }
    const QStringView lineKey = TrimBlanks(trimmed.first(equals));
    if (firstSection && insertAt != nullptr) {
      *insertAt = i + 1;
    }
    if (SameName(lineKey, wantedKey)) {
      return {i, lineKey.toString(), Unquote(TrimBlanks(trimmed.sliced(equals + 1))).toString()};
    }
  }
  return {};
}

std::optional<QString> IniDocument::Value(const QString& section, const QString& key) const {
  const Entry entry = FindEntry(section, key, nullptr);
  if (entry.line < 0) {
    return std::nullopt;
  }
  return entry.value;
}

// Collects the pairs of every section with that name, in file order, keeping duplicate keys.
QList<std::pair<QString, QString>> IniDocument::SectionEntries(const QString& section) const {
  const QStringView wantedSection = TrimBlanks(section);
  QList<std::pair<QString, QString>> entries;
  bool inSection = false;
  for (const Line& line : m_lines) {
    const QStringView trimmed = TrimBlanks(line.text);
    const std::optional<QStringView> name = SectionName(trimmed);
    if (name.has_value()) {
      inSection = SameName(*name, wantedSection);
      continue;
    }
    const qsizetype equals = trimmed.indexOf('=');
    if (inSection && !trimmed.startsWith(';') && equals >= 0) {
      entries.append({TrimBlanks(trimmed.first(equals)).toString(),
                      Unquote(TrimBlanks(trimmed.sliced(equals + 1))).toString()});
    }
  }
  return entries;
}

void IniDocument::SetValue(const QString& section, const QString& key, const QString& rawValue) {
  const QString value = Stored(rawValue);
  qsizetype insertAt = -1;
  const Entry entry = FindEntry(section, key, &insertAt);
  if (entry.line >= 0) {
    // The line is rewritten whole with the key as first spelled, so blanks around '=' are not
    // kept.
    m_lines[entry.line].text = entry.key + '=' + value;
    return;
  }
  const QString line = TrimBlanks(key).toString() + '=' + value;
  // insertAt is at least 1 whenever it is set, since it points below a section header.
  if (insertAt >= 0) {
    // The line before may be the last line of a file without a final line end.
    if (m_lines.at(insertAt - 1).ending.isEmpty()) {
      m_lines[insertAt - 1].ending = m_newline;
    }
    m_lines.insert(insertAt, {line, m_newline});
    return;
  }
  // With no matching section, a new one goes at the end, after the last line gets a line end if it
  // lacked one.
  if (!m_lines.isEmpty() && m_lines.back().ending.isEmpty()) {
    m_lines.back().ending = m_newline;
  }
  m_lines.append({'[' + TrimBlanks(section).toString() + ']', m_newline});
  m_lines.append({line, m_newline});
}

QByteArray IniDocument::ToBytes() const {
  QString text;
  for (const Line& line : m_lines) {
    text += line.text;
    text += line.ending;
  }
  switch (m_encoding) {
    case Encoding::Utf16Le:
      return kUtf16LeBom + QByteArray(QStringEncoder(QStringConverter::Utf16LE)(text));
    case Encoding::Utf16Be:
      return kUtf16BeBom + QByteArray(QStringEncoder(QStringConverter::Utf16BE)(text));
    case Encoding::Utf8WithBom:
      return kUtf8Bom + text.toUtf8();
    case Encoding::Utf8:
      break;
  }
  return text.toUtf8();
}

bool IniDocument::IsValidSection(const QString& section) {
  const QStringView name = TrimBlanks(section);
  // A CR or LF would split the header over two lines when it is written back.
  return !name.isEmpty() && !name.contains(']') && !name.contains('\r') && !name.contains('\n');
}

bool IniDocument::IsValidKey(const QString& key) {
  const QStringView name = TrimBlanks(key);
  // An '=' would split the key in the wrong place, and a key starting with '[' or ';' would read
  // back as a section header or a comment.
  return !name.isEmpty() && !name.contains('=') && !name.contains('\r') && !name.contains('\n') &&
         !name.startsWith('[') && !name.startsWith(';');
}

bool IniDocument::IsValidValue(const QString& value) {
  // A '\r' at the end would be taken into a "\r\n" line end, and a '\n' would start a new line.
  return !value.contains('\r') && !value.contains('\n');
}
