/*
 * Turns the stored fields of a zip item into ArchiveEntry values. It sanitises names step by step,
 * escapes control characters, maps attributes by host, and converts DOS dates, Unix seconds and
 * FILETIME ticks. All time conversions go through UnixTimeToFileTime, so FILETIME results carry
 * whole seconds only.
 */
#include "app/zip/ArchiveRules.h"

#include <QDateTime>

namespace {

constexpr qint64 kSecondsFrom1601To1970 = 11644473600LL;
constexpr quint64 kTicksPerSecond = 10000000ULL;

bool IsSeparator(QChar c) { return c == u'\\' || c == u'/'; }

// One sanitising step; false when no rule applies any more.
bool SanitizeStep(QString& name) {
  // Any character followed by ":" is removed, so "C:x" becomes "x" and "a:b" becomes "b".
  if (name.size() >= 2 && name[1] == u':') {
    name.remove(0, 2);
    return true;
  }
  if (!name.isEmpty() && IsSeparator(name[0])) {
    name.remove(0, 1);
    return true;
  }
  // Everything up to and including the first parent step is cut. For example, "a/b/../c" becomes
  // "c", not "a/c".
  for (const QString& step :
       {QStringLiteral("\\..\\"), QStringLiteral("\\../"), QStringLiteral("/../"), QStringLiteral("/..\\")}) {
    const qsizetype at = name.indexOf(step);
    if (at >= 0) {
      name.remove(0, at + step.size());
      return true;
    }
  }
  // A name that starts with a parent step would still climb out of the folder.
  if (name == u".." || (name.startsWith(u"..") && name.size() > 2 && IsSeparator(name[2]))) {
    name.remove(0, 3);
    return true;
  }
  return false;
}

// The bytes are read little-endian, so 0x55 0x54 gives 0x5455. There is no bounds check: callers
// keep at + size inside the array.
quint32 ReadLe(const QByteArray& bytes, qsizetype at, int size) {
  quint32 value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = (value << 8) | quint8(bytes[at + i]);
  }
  return value;
}

}  // namespace

QString ArchiveResultText(ArchiveResult result) {
  switch (result) {
    case ArchiveResult::Success:
      return QStringLiteral("success");
    case ArchiveResult::InvalidIndex:
      return QStringLiteral("invalid index");
    case ArchiveResult::CannotCreate:
      return QStringLiteral("cannot create");
    case ArchiveResult::WriteError:
      return QStringLiteral("write error");
    case ArchiveResult::PasswordNeeded:
      return QStringLiteral("password needed");
    case ArchiveResult::Corrupt:
      return QStringLiteral("corrupt");
    case ArchiveResult::ReadError:
      return QStringLiteral("read error");
  }
  return {};
}

QString SanitizeArchiveName(const QString& strName) {
  QString name = strName;
  while (SanitizeStep(name)) {
  }
  return name;
}

QString EscapeControlCharacters(const QString& text) {
  QString escaped;
  escaped.reserve(text.size());
  // Characters are taken as UTF-16 units. Halves of surrogate pairs fall in no escaped category
  // and pass through unchanged.
  for (const QChar c : text) {
    const QChar::Category category = c.category();
    if (c == u'\\') {
      escaped += QStringLiteral("\\\\");
    } else if (category == QChar::Other_Control) {
      // For example, a tab becomes "\x09". The hex digits are lowercase.
      escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    } else if (category == QChar::Other_Format || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph) {
      escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    } else {
      escaped += c;
    }
  }
  return escaped;
}

quint32 ArchiveAttributes(quint32 nVersionMadeBy, quint32 nExternalAttributes) {
  // The host is the high byte of "version made by".
  const quint32 host = (nVersionMadeBy >> 8) & 0xff;
  // These hosts keep the platform attribute bits in the low byte.
  if (host == 0 || host == 7 || host == 11 || host == 14) {
    return nExternalAttributes & (kAttributeReadOnly | kAttributeHidden | kAttributeSystem |
                                  kAttributeDirectory | kAttributeArchive);
  }
  // For other hosts, the archive bit is always set, and two high bits of the external attributes
  // give the directory and read-only bits.
  quint32 attributes = kAttributeArchive;
  if (nExternalAttributes & 0x40000000u) {
    attributes |= kAttributeDirectory;
  }
  if (!(nExternalAttributes & 0x00800000u)) {
    attributes |= kAttributeReadOnly;
  }
  return attributes;
}

quint64 DosTimeToFileTime(quint32 nDosDateTime) {
  const quint32 date = nDosDateTime >> 16;
  const quint32 time = nDosDateTime & 0xffff;
  // The date packs the year since 1980 in bits 9–15, the month in bits 5–8 and the day in bits
  // 0–4. The time packs the hour in bits 11–15, the minute in bits 5–10 and the seconds halved in
  // bits 0–4. A zero date has month 0, which is invalid, so the result is 0.
  const QDate day(int((date >> 9) & 0x7f) + 1980, int((date >> 5) & 0x0f), int(date & 0x1f));
  const QTime clock(int((time >> 11) & 0x1f), int((time >> 5) & 0x3f), int(time & 0x1f) * 2);
  const QDateTime local(day, clock, Qt::LocalTime);
  return local.isValid() ? UnixTimeToFileTime(local.toSecsSinceEpoch()) : 0;
}

quint64 UnixTimeToFileTime(qint64 nSeconds) {
  // For example, Unix time 0 gives 116444736000000000.
  return quint64(nSeconds + kSecondsFrom1601To1970) * kTicksPerSecond;
}

qint64 FileTimeToUnixTime(quint64 nFileTime) {
  // Ticks below one second are dropped.
  return qint64(nFileTime / kTicksPerSecond) - kSecondsFrom1601To1970;
}

void ApplyExtendedTimestamp(const QByteArray& extraField, ArchiveEntry& entry) {
  qsizetype at = 0;
  while (extraField.size() - at >= 4) {
    const quint32 id = ReadLe(extraField, at, 2);
    const qsizetype size = ReadLe(extraField, at + 2, 2);
    if (id != 0x5455) {
      // A size that runs past the field moves "at" beyond its end, and the loop stops.
      at += 4 + size;
      continue;
    }
    // Only the bytes that lie inside both the block and the field are read.
    const qsizetype end = std::min(extraField.size(), at + 4 + size);
    qsizetype field = at + 5;
    const quint32 flags = end > at + 4 ? quint8(extraField[at + 4]) : 0;
    quint64* const targets[] = {&entry.modificationTime, &entry.accessTime, &entry.creationTime};
    for (int bit = 0; bit < 3; ++bit) {
      // Times are packed only for the bits that are set, in the order modification, access,
      // creation. With flags 0x05, the modification time is read at at+5 and the creation time at
      // at+9.
      if (!(flags & (1u << bit))) {
        continue;
      }
      if (field + 4 > end) {
        // In a cut-short block, the times read before the cut are kept.
        break;
      }
      *targets[bit] = UnixTimeToFileTime(qint32(ReadLe(extraField, field, 4)));
      field += 4;
    }
    return;
  }
}
