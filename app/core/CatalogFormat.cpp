/*
 * Decodes catalog bytes and splits the text into records and comma-separated fields. Decoding
 * picks UTF-16 little-endian when the bytes begin FF FE, otherwise the platform's ANSI decoder;
 * UTF-16 text then passes through DropPieceMarks. ForEachCatalogRecord hands out CR LF records one
 * at a time, and SplitCsvLine with CleanField turns a record into fields. ParseHexNumber reads a
 * field as a 32-bit hex number through ReadHex.
 */
#include "app/core/CatalogFormat.h"

#include <QFile>
#include <QtEndian>

#include "common/platform/TextCodec.h"

namespace {

// The catalog was read in pieces of this many units, each ending at a line feed at
// the latest; a byte-order mark is dropped at the start of every piece.
constexpr qsizetype kPieceUnits = 4861;

constexpr char16_t kByteOrderMark = 0xFEFF;

// Unit by unit, as stored: the byte-order marks stay for DropPieceMarks, and an odd last
// byte is dropped.
QString DecodeUtf16Le(const QByteArray& bytes) {
  QString text(bytes.size() / 2, Qt::Uninitialized);
  qFromLittleEndian<char16_t>(bytes.constData(), text.size(), text.data());
  return text;
}

QString DropPieceMarks(const QString& text) {
  QString result;
  result.reserve(text.size());
  qsizetype start = 0;
  // Each piece ends after its line feed or after kPieceUnits units, whichever comes first. A
  // 10000-unit line with no line feed is cut at 0, 4861 and 9722, and a U+FEFF at any of those
  // starts is dropped.
  while (start < text.size()) {
    const qsizetype lineFeed = text.indexOf(u'\n', start);
    const qsizetype lineEnd = lineFeed < 0 ? text.size() : lineFeed + 1;
    const qsizetype end = std::min(lineEnd, start + kPieceUnits);
    const qsizetype first = text.at(start) == QChar(kByteOrderMark) ? start + 1 : start;
    result.append(QStringView(text).mid(first, end - first));
    start = end;
  }
  return result;
}

QString CleanField(QStringView field) {
  QStringView trimmed = field.trimmed();
  // Only the first character is tested for a quote; both ends are removed together, so "\"ab\""
  // gives ab.
  if (trimmed.size() >= 2 && trimmed.front() == u'"') {
    trimmed = trimmed.mid(1, trimmed.size() - 2);
  }
  QString cleaned = trimmed.toString();
  // Runs after the outer quotes are gone, so a field "\"a\"\"b\"" becomes a"b.
  cleaned.replace(QStringLiteral("\"\""), QStringLiteral("\""));
  return cleaned;
}

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// Reads like "%x": leading white space, an optional 0x or 0X, then hexadecimal digits.
quint32 ReadHex(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && text.at(i).isSpace()) {
    ++i;
  }
  // The prefix is skipped only when a hex digit follows it. A bare "0x" is then read from its '0',
  // stops at 'x' and gives 0.
  if (i + 2 < text.size() && text.mid(i).startsWith(u"0x", Qt::CaseInsensitive) &&
      HexDigit(text.at(i + 2)) >= 0) {
    i += 2;
  }
  quint64 value = 0;
  for (; i < text.size(); ++i) {
    const int digit = HexDigit(text.at(i));
    if (digit < 0) {
      break;
    }
    value = value * 16 + quint64(digit);
    // The bound is tested after every digit, so the 64-bit value never holds more than 36 bits and
    // cannot wrap.
    if (value > 0xFFFFFFFFull) {
      return 0;
    }
  }
  return quint32(value);
}

}  // namespace

QString DecodeCatalogBytes(const QByteArray& bytes) {
  // FF FE is the UTF-16 little-endian byte-order mark. It decodes to U+FEFF at the start of the
  // first piece, where DropPieceMarks removes it.
  const bool utf16 = bytes.size() >= 2 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xFE;
  if (utf16) {
    return DropPieceMarks(DecodeUtf16Le(bytes));
  }
  return platform::DecodeAnsi(bytes);
}

std::optional<QString> ReadCatalogText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  return DecodeCatalogBytes(file.readAll());
}

void ForEachCatalogRecord(QStringView text, const std::function<void(QStringView record)>& handle) {
  QStringView rest = text;
  for (;;) {
    // For "a\r\nb\r\n": the first record is "a" and "b\r\n" remains. The second record is "b",
    // nothing remains, and the walk stops.
    const qsizetype end = rest.indexOf(u"\r\n");
    const QStringView record = end < 0 ? rest : rest.left(end);
    rest = end < 0 ? QStringView() : rest.mid(end + 2);
    handle(record);
    if (rest.size() < 2) {
      return;
    }
  }
}

QStringList SplitCsvLine(QStringView record) {
  QStringList fields;
  qsizetype p = 0;
  for (;;) {
    const bool quoted = p < record.size() && record.at(p) == u'"';
    // For the record "x,y",z: the quoted field stops at the "\"," at index 4, and fieldEnd 5 keeps
    // the closing quote. The field cleans to x,y, p moves to 6, and the rest, z, becomes the last
    // field.
    const qsizetype stop = quoted ? record.indexOf(u"\",", p) : record.indexOf(u',', p);
    if (stop < 0) {
      break;
    }
    const qsizetype fieldEnd = quoted ? stop + 1 : stop;
    fields.append(CleanField(record.mid(p, fieldEnd - p)));
    p = fieldEnd + 1;
  }
  fields.append(CleanField(record.mid(p)));
  return fields;
}

quint32 ParseHexNumber(QStringView field) {
  // Only a lowercase "0x" triggers this branch. An "0X" anywhere is left to ReadHex, which skips
  // it only at the start.
  if (field.contains(u"0x")) {
    return field.startsWith(u"0x") ? ReadHex(field.mid(2)) : 0;
  }
  return ReadHex(field);
}
