/*
 * Writes and reads the text envelope of a catalog signature. CatalogSignedBytes lays out the
 * signed lines in their fixed order, and FormatCatalogSignature adds the signature line.
 * ParseCatalogSignature first checks the size, the final line feed, the magic line, the line count
 * and each field's name. It then validates each value with the helpers, rebuilds the envelope from
 * the parsed fields and compares it with the input byte for byte. Every failure returns a
 * CatalogSignatureParse whose ok stays false and whose message says why.
 */
#include "app/core/CatalogSignature.h"

#include <QDateTime>
#include <QList>

namespace {

constexpr char kMagic[] = "tarvik-catalog-signature 1";
constexpr int kSha256Size = 32;
constexpr int kSignatureSize = 64;
constexpr int kKeyIdDigits = 16;
constexpr int kMaxFileNameBytes = 255;
// A whole number of up to 18 digits fits a qint64 without overflow.
constexpr int kMaxNumberDigits = 18;

// Produces exactly 20 characters, which is the fixed length ParseTime demands.
QByteArray FormatTime(qint64 seconds) {
  return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
      .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"))
      .toLatin1();
}

bool ParseNumber(QByteArrayView text, qint64* value) {
  // "0" passes but "07" fails. Eighteen nines, just under 10^18, stay far below the qint64 limit
  // of about 9.2 × 10^18, so the loop cannot overflow.
  if (text.isEmpty() || text.size() > kMaxNumberDigits || (text.size() > 1 && text.front() == '0')) {
    return false;
  }
  qint64 result = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
    result = result * 10 + (c - '0');
  }
  *value = result;
  return true;
}

bool ParseTime(QByteArrayView text, qint64* seconds) {
  // Read as date and time of day apart, so that no local time zone takes part.
  if (text.size() != 20 || text[10] != 'T' || text.back() != 'Z') {
    return false;
  }
  const QDate date = QDate::fromString(QString::fromLatin1(text.first(10)), QStringLiteral("yyyy-MM-dd"));
  const QTime time = QTime::fromString(QString::fromLatin1(text.sliced(11, 8)), QStringLiteral("HH:mm:ss"));
  if (!date.isValid() || !time.isValid()) {
    return false;
  }
  *seconds = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
  return FormatTime(*seconds) == text;
}

bool IsLowerHex(QByteArrayView text, qsizetype digits) {
  if (text.size() != digits) {
    return false;
  }
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

bool IsFileName(QByteArrayView text) {
  // "." and ".." are refused because as file names they would point at a folder rather than name a
  // file.
  if (text.isEmpty() || text.size() > kMaxFileNameBytes || text == "." || text == "..") {
    return false;
  }
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '/' || c == '\\') {
      return false;
    }
  }
  // Ill-formed UTF-8 does not survive decoding and re-encoding unchanged, so only valid UTF-8
  // names pass.
  return QString::fromUtf8(text).toUtf8() == text;
}

CatalogSignatureParse Refuse(const QString& message) {
  CatalogSignatureParse result;
  result.message = message;
  return result;
}

}  // namespace

// Each field starts on a new line and the block ends with a line feed, so the "signature" line
// that follows starts on a line of its own.
QByteArray CatalogSignedBytes(const CatalogSignature& s) {
  QByteArray bytes;
  bytes += kMagic;
  bytes += "\nfile " + s.fileName.toUtf8();
  bytes += "\nsize " + QByteArray::number(s.size);
  bytes += "\nsha256 " + s.sha256.toHex();
  bytes += "\nserial " + QByteArray::number(s.serial);
  bytes += "\nsigned " + FormatTime(s.signedAt);
  bytes += "\nexpires " + FormatTime(s.expiresAt);
  bytes += "\nkey " + s.keyId.toLatin1();
  bytes += '\n';
  return bytes;
}

QByteArray FormatCatalogSignature(const CatalogSignature& s) {
  return CatalogSignedBytes(s) + "signature " + s.signature.toBase64() + '\n';
}

CatalogSignatureParse ParseCatalogSignature(QByteArrayView text) {
  if (text.size() > kMaxCatalogSignatureSize) {
    return Refuse(QStringLiteral("the signature file is larger than %1 bytes").arg(kMaxCatalogSignatureSize));
  }
  if (!text.endsWith('\n')) {
    return Refuse(QStringLiteral("the signature file is cut short"));
  }
  // The final line feed is cut before splitting, so a well-formed envelope yields exactly nine
  // lines with no empty last one.
  const QList<QByteArray> lines = text.chopped(1).toByteArray().split('\n');
  static const char* const kNames[] = {nullptr,  "file",    "size", "sha256",   "serial",
                                       "signed", "expires", "key",  "signature"};
  if (lines.isEmpty() || lines.front() != kMagic) {
    return Refuse(QStringLiteral("not a catalog signature"));
  }
  if (lines.size() != int(std::size(kNames))) {
    return Refuse(
        QStringLiteral("the signature file has %1 lines, not %2").arg(lines.size()).arg(std::size(kNames)));
  }
  QByteArrayView values[std::size(kNames)];
  for (qsizetype i = 1; i < lines.size(); ++i) {
    // The prefix includes the space, so a line such as "size48213" is refused.
    const QByteArray prefix = QByteArray(kNames[i]) + ' ';
    if (!lines[i].startsWith(prefix)) {
      return Refuse(
          QStringLiteral("line %1 is not the \"%2\" field").arg(i + 1).arg(QLatin1String(kNames[i])));
    }
    // Each value is a view into lines, which lives until the parse returns.
    values[i] = QByteArrayView(lines[i]).sliced(prefix.size());
  }

  CatalogSignatureParse result;
  CatalogSignature& s = result.signature;
  if (!IsFileName(values[1])) {
    return Refuse(QStringLiteral("the \"file\" field is not a file name"));
  }
  s.fileName = QString::fromUtf8(values[1]);
  if (!ParseNumber(values[2], &s.size)) {
    return Refuse(QStringLiteral("the \"size\" field is not a whole number"));
  }
  if (!IsLowerHex(values[3], kSha256Size * 2)) {
    return Refuse(QStringLiteral("the \"sha256\" field is not 64 lowercase hex digits"));
  }
  // IsLowerHex has already fixed the text at 64 digits, so this always yields the 32 bytes that
  // the digest comparison expects.
  s.sha256 = QByteArray::fromHex(values[3].toByteArray());
  if (!ParseNumber(values[4], &s.serial)) {
    return Refuse(QStringLiteral("the \"serial\" field is not a whole number"));
  }
  if (!ParseTime(values[5], &s.signedAt)) {
    return Refuse(QStringLiteral("the \"signed\" field is not a UTC time"));
  }
  if (!ParseTime(values[6], &s.expiresAt)) {
    return Refuse(QStringLiteral("the \"expires\" field is not a UTC time"));
  }
  if (!IsLowerHex(values[7], kKeyIdDigits)) {
    return Refuse(QStringLiteral("the \"key\" field is not a key id"));
  }
  s.keyId = QString::fromLatin1(values[7]);
  // AbortOnBase64DecodingErrors makes any character outside base64 a refusal instead of being
  // skipped.
  const auto decoded =
      QByteArray::fromBase64Encoding(values[8].toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != kSignatureSize) {
    return Refuse(QStringLiteral("the \"signature\" field is not a 64-byte signature in base64"));
  }
  s.signature = decoded.decoded;
  // One envelope has one byte form: no other spelling of the same fields is read.
  if (FormatCatalogSignature(s) != text) {
    // Reached, for instance, by a time or number spelling that the readers accepted but FormatTime
    // or QByteArray::number would write differently.
    return Refuse(QStringLiteral("the signature file is not in its one written form"));
  }
  result.ok = true;
  return result;
}
