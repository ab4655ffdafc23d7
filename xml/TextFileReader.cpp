/*
 * Reads a whole file and turns it into document text, either the byte form of DocumentText.h or
 * UTF-16, with a one-line status of how it was read. ReadDocument strips a byte order mark and
 * records it in the flags. Without a mark, it decodes the first 1024 bytes as UTF-8 and lets
 * FindDeclaredEncoding look, through the node scanner and the markup word readers, for an XML
 * declaration or HTML meta charset. After zero code units are removed, UTF-16 is converted
 * directly, a named code page goes through the platform decoders, and the rest is kept as UTF-8.
 * Both public readers share ReadDocument; ReadTextFile converts its result to UTF-16.
 */
#include "xml/TextFileReader.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <optional>

#include "common/platform/FileAccess.h"
#include "common/platform/TextCodec.h"
#include "xml/DocumentText.h"
#include "xml/MarkupWords.h"
#include "xml/NodeScanner.h"

namespace {

// A declaration cut off by the sample's end makes a scan error there and is not found.
constexpr qsizetype kSampleSize = 1024;
// A skin document is a few hundred kilobytes; anything near QString's limit is
// refused rather than half read.
constexpr qint64 kMaxFileSize = qint64(1) << 30;

struct ByteOrderMark {
  const char* bytes;
  qsizetype size;
  const char* name;
  quint32 flag;
};

// Tried in this order, the first match winning; a two-byte mark means two-byte units.
constexpr ByteOrderMark kMarks[] = {
    {"\xEF\xBB\xBF", 3, "UTF-8", kXmlUtf8Mark},
    {"\xFF\xFE", 2, "UTF-16LE", kXmlUtf16LE},
    {"\xFE\xFF", 2, "UTF-16BE", kXmlUtf16BE},
};

// Code pages that glibc's iconv knows under a name of its own, beyond those the
// platform layer maps.
struct ExtraCodePage {
  unsigned codePage;
  const char* charset;
};
// Consulted only after platform::DecodeCodePage has failed for the code page.
constexpr ExtraCodePage kExtraCodePages[] = {
    {420, "IBM420"},
    {870, "IBM870"},
    {1140, "IBM1140"},
    {1141, "IBM1141"},
    {1142, "IBM1142"},
    {1143, "IBM1143"},
    {1144, "IBM1144"},
    {1145, "IBM1145"},
    {1146, "IBM1146"},
    {1147, "IBM1147"},
    {1148, "IBM1148"},
    {1149, "IBM1149"},
    {10029, "MAC-CENTRALEUROPE"},
    {10079, "MAC-IS"},
    {20273, "IBM273"},
    {20277, "IBM277"},
    {20278, "IBM278"},
    {20280, "IBM280"},
    {20284, "IBM284"},
    {20285, "IBM285"},
    {20290, "IBM290"},
    {20423, "IBM423"},
    {20424, "IBM424"},
    {20880, "IBM880"},
    {20905, "IBM905"},
    {21025, "IBM1025"},
};

// The first line of a system message.
QString FirstLine(const QString& message) {
  // E.g. "No such file\ndetails" gives "No such file".
  for (qsizetype i = 0; i < message.size(); ++i) {
    if (message[i] == u'\r' || message[i] == u'\n') {
      return message.left(i);
    }
  }
  return message;
}

// Removes zero code units of the given width in place; returns how many there were.
qsizetype RemoveZeroUnits(QByteArray& data, qsizetype width) {
  char* p = data.data();
  const qsizetype units = data.size() / width;
  qsizetype out = 0;
  qsizetype removed = 0;
  if (width == 1) {
    // Bytes before the first zero are already in place, so compaction starts there; without a zero
    // nothing changes.
    const char* first = static_cast<const char*>(std::memchr(p, 0, size_t(units)));
    if (first == nullptr) {
      return 0;
    }
    out = first - p;
    for (qsizetype i = out; i < units; ++i) {
      if (p[i] != 0) {
        p[out++] = p[i];
      } else {
        ++removed;
      }
    }
  } else {
    for (qsizetype i = 0; i < units; ++i) {
      // A unit goes only when both its bytes are zero, and an odd last byte is cut off by the
      // truncate: 61 00 00 00 62 00 becomes 61 00 62 00, and 1 is returned.
      if (p[2 * i] != 0 || p[2 * i + 1] != 0) {
        p[2 * out] = p[2 * i];
        p[2 * out + 1] = p[2 * i + 1];
        ++out;
      } else {
        ++removed;
      }
    }
  }
  data.truncate(out * width);
  return removed;
}

// Code units are taken as they stand, unpaired surrogates included.
QString Utf16Text(const QByteArray& data, bool bigEndian) {
  QString text(data.size() / 2, Qt::Uninitialized);
  if (bigEndian) {
    qFromBigEndian<char16_t>(data.constData(), text.size(), text.data());
  } else {
    qFromLittleEndian<char16_t>(data.constData(), text.size(), text.data());
  }
  return text;
}

// Converts bytes in the given code page; nullopt when they are to be read as UTF-8.
// Code pages that are not byte encodings (UTF-16, UTF-32) or that iconv does not
// know fall back to the ANSI code page.
std::optional<QString> DecodeNonUtf8Bytes(const QByteArray& bytes, unsigned codePage) {
  if (codePage == 65001) {
    return std::nullopt;
  }
  // The ANSI code page, 1200, 1201 and kUtf32CodePage skip the specific decoders. When those fail
  // or are skipped, a UTF-8 locale has the bytes read as UTF-8, and any other locale has them read
  // in the ANSI code page.
  if (codePage != kAnsiCodePage && codePage != 1200 && codePage != 1201 && codePage != kUtf32CodePage) {
    if (std::optional<QString> text = platform::DecodeCodePage(bytes, codePage)) {
      return text;
    }
    for (const auto& extra : kExtraCodePages) {
      if (extra.codePage == codePage) {
        if (std::optional<QString> text = platform::DecodeCharset(bytes, extra.charset)) {
          return text;
        }
      }
    }
  }
  if (platform::LocaleCharset() == "UTF-8") {
    return std::nullopt;
  }
  return platform::DecodeAnsi(bytes);
}

// Bytes read as UTF-8, in the document form; *units is the length of their UTF-16
// text. Bytes that QString::fromUtf8 would change go through it.
QByteArray Utf8Document(QByteArray&& bytes, qsizetype* units) {
  // Strict UTF-8 is moved on without a copy, its unit count given by IsStrictUtf8; other bytes
  // take both the text and the count from QString::fromUtf8.
  if (document_text::IsStrictUtf8(bytes, units)) {
    return std::move(bytes);
  }
  const QString text = QString::fromUtf8(bytes);
  *units = text.size();
  return document_text::FromUtf16(text);
}

bool EqualsIgnoringCase(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// "text/html; charset=windows-1252" -> "windows-1252".
QString CharsetOfContentType(QStringView content) {
  const qsizetype at = content.indexOf(u"charset", 0, Qt::CaseInsensitive);
  // The '=' must follow "charset" directly, so "charset = x" gives empty; "text/html;
  // charset=utf-8; x" gives "utf-8", the value ending at a blank, ';' or quote.
  if (at < 0 || at + 7 >= content.size() || content[at + 7] != u'=') {
    return {};
  }
  qsizetype end = at + 8;
  while (end < content.size() && !IsXmlSpace(content[end].unicode()) && content[end] != u';' &&
         content[end] != u'"' && content[end] != u'\'') {
    ++end;
  }
  return content.sliced(at + 8, end - at - 8).toString();
}

}  // namespace

bool IsValidUtf8(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype size = bytes.size();
  qsizetype i = 0;
  // Checking stops at the first zero byte. The lead's 0x20, 0x10 and 0x08 bits give one to three
  // further bytes, each of which need only be 0x80 or above: C3 A9 passes, C3 41 fails, and a lead
  // with all three bits set fails.
  while (i < size && p[i] != 0) {
    const unsigned char lead = p[i++];
    if (lead < 0x80) {
      continue;
    }
    int more = 0;
    if ((lead & 0x20) == 0) {
      more = 1;
    } else if ((lead & 0x10) == 0) {
      more = 2;
    } else if ((lead & 0x08) == 0) {
      more = 3;
    } else {
      return false;
    }
    for (; more > 0; --more, ++i) {
      if (i >= size || p[i] < 0x80) {
        return false;
      }
    }
  }
  return true;
}

QString FindDeclaredEncoding(QStringView sample) {
  const NodeScanner scanner(sample);
  XmlNode node;
  bool seenElement = false;
  for (qsizetype offset = 0;;) {
    const int kind = scanner.Scan(offset, node);
    // A scan error, such as a node cut off at the sample's end, and the end of the sample both
    // give empty; text, whitespace, comments and doctypes are passed over.
    if (kind < 0) {
      return {};
    }
    offset = node.start + node.length;
    const qsizetype end = node.start + node.length;
    // Only a processing instruction at offset 0 named xml counts, and it decides alone: without an
    // encoding attribute the result is empty.
    if (kind == kNodeProcessingInstruction && node.start == 0) {
      qsizetype afterName = 0;
      if (EqualsIgnoringCase(markup::ReadName(sample, 2, end, &afterName), u"xml")) {
        const auto value = markup::FindAttribute(sample, afterName, end, u"encoding", true);
        return value ? value->toString() : QString();
      }
    } else if (kind == kNodeElement) {
      qsizetype afterName = 0;
      const QStringView name = markup::ReadName(sample, node.start + 1, end, &afterName);
      // The first element must be html; after it, only meta elements with http-equiv Content-Type
      // and a non-empty charset are taken, until the head end tag.
      if (!seenElement) {
        seenElement = true;
        if (!EqualsIgnoringCase(name, u"html")) {
          return {};
        }
      } else if (EqualsIgnoringCase(name, u"meta")) {
        const auto equiv = markup::FindAttribute(sample, afterName, end, u"http-equiv", true);
        const auto content = markup::FindAttribute(sample, afterName, end, u"content", true);
        if (equiv && content && EqualsIgnoringCase(*equiv, u"Content-Type")) {
          const QString charset = CharsetOfContentType(*content);
          if (!charset.isEmpty()) {
            return charset;
          }
        }
      }
    } else if (kind == kNodeEndTag &&
               EqualsIgnoringCase(sample.sliced(node.nameStart, node.nameLength), u"head")) {
      return {};
    }
  }
}

namespace {

// ReadDocumentFile; *converted tells whether there were bytes to convert (then the
// UTF-16 text is an empty, not a null, string when nothing is left of them).
bool ReadDocument(const QString& path, QByteArray& text, QString& status, quint32& flags, bool* converted) {
  *converted = false;
  // kXmlReadMode lasts only for the call: finish clears it, together with bits 0x20 and 0x40, on
  // every return.
  flags |= kXmlReadMode;
  text.clear();
  const auto finish = [&flags](bool result) {
    flags &= ~quint32(0x10 | 0x20 | 0x40);
    return result;
  };

  QByteArray data;
  QString reason;
  if (!platform::ReadWholeFile(path, kMaxFileSize, &data, &reason)) {
    status = FirstLine(reason);
    return finish(false);
  }

  // Cleared only once the file was read, so after a failed read the mark bits of an earlier read
  // remain.
  flags &= ~quint32(kXmlUtf16LE | kXmlUtf8Mark | kXmlUtf16BE);
  QString encoding;
  bool hasMark = false;
  qsizetype width = 1;
  for (const auto& mark : kMarks) {
    if (data.startsWith(QByteArrayView(mark.bytes, mark.size))) {
      data.remove(0, mark.size);
      flags |= mark.flag;
      encoding = QString::fromLatin1(mark.name);
      hasMark = true;
      width = mark.size == 2 ? 2 : 1;
      break;
    }
  }
  if (!hasMark) {
    encoding = FindDeclaredEncoding(QString::fromUtf8(data.first(qMin(data.size(), kSampleSize))));
    if (encoding.isEmpty() && data.startsWith('<')) {
      encoding = QStringLiteral("UTF-8");
    }
  }
  const QString opening = encoding.isEmpty() ? QString() : encoding + (hasMark ? " BOM +" : "") + " ";

  QString message;
  // Data that was only a mark lands here too; converted then stays false.
  if (data.isEmpty()) {
    message = QStringLiteral("0 length ");
  } else {
    *converted = true;
    // The length counts units before zero units are removed; for UTF-16 no wide-char count
    // follows.
    message = QStringLiteral("length %1 ").arg(data.size() / width);
    const qsizetype nulls = RemoveZeroUnits(data, width);
    if (nulls > 0) {
      message += QStringLiteral("(%1 nulls removed) ").arg(nulls);
    }
    if (width == 2) {
      const bool bigEndian = (flags & kXmlUtf16BE) != 0;
      text = document_text::FromUtf16(Utf16Text(data, bigEndian));
      if (bigEndian) {
        message += QStringLiteral("endian swap ");
      }
    } else {
      if (encoding.isEmpty()) {
        // The encoding is set after opening was built, so three valid ASCII bytes report "UTF-8
        // length 3 (used UTF-8 detection) to 3 wide chars ", and invalid bytes start with "ANSI "
        // and carry the same note.
        if (IsValidUtf8(data)) {
          encoding = QStringLiteral("UTF-8");
        }
        message += QStringLiteral("(used UTF-8 detection) ");
      }
      qsizetype units = 0;
      // An empty encoding maps to the ANSI code page; when DecodeNonUtf8Bytes declines, the bytes
      // are kept as UTF-8.
      if (std::optional<QString> decoded = DecodeNonUtf8Bytes(data, CodePageForCharset(encoding))) {
        units = decoded->size();
        text = document_text::FromUtf16(*decoded);
      } else {
        text = Utf8Document(std::move(data), &units);
      }
      message += QStringLiteral("to %1 wide chars ").arg(units);
    }
  }
  // A marked big-endian file of five units gives "UTF-16BE BOM + length 5 endian swap ".
  status = (opening.isEmpty() ? (encoding.isEmpty() ? QStringLiteral("ANSI ") : encoding + " ") : opening) +
           message;
  return finish(true);
}

}  // namespace

bool ReadDocumentFile(const QString& path, QByteArray& text, QString& status, quint32& flags) {
  bool converted = false;
  return ReadDocument(path, text, status, flags, &converted);
}

bool ReadTextFile(const QString& path, QString& text, QString& status, quint32& flags) {
  QByteArray document;
  bool converted = false;
  const bool read = ReadDocument(path, document, status, flags, &converted);
  text = document_text::ToUtf16(document);
  // A file whose bytes were all zeros gives empty, not null, text; a failed read or an empty file
  // keeps whatever ToUtf16 returns for an empty array.
  if (converted && text.isNull()) {
    text = QStringLiteral("");
  }
  return read;
}
