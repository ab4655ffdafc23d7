/*
 * Helpers for the texts of a download: sizes in KB, the result text of a finished request, the
 * periodic statistics, a URL syntax check, and the escaping of a URL before it is sent.
 */
#include "app/net/DownloadFormat.h"

#include <QRegularExpression>

#include "app/net/DownloadFailure.h"

#include <cctype>
#include <cstring>

QString FormatKBSize(qint64 nBytes) {
  // Rounded up to whole kilobytes, with 0 for no bytes: 1,500,000 bytes give 1465, which the loop
  // shows as "1,465 KB".
  const qint64 kilobytes = nBytes <= 0 ? 0 : (nBytes + 1023) / 1024;
  QString digits = QString::number(kilobytes);
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
    digits.insert(at, QLatin1Char(','));
  }
  return digits + QStringLiteral(" KB");
}

QString DownloadResultText(int nStatusCode, qint64 nContentLength, qint64 nReceived, bool bReadOk,
                           qint64 nStartOffset) {
  switch (nStatusCode) {
    case 200:
    case 206: {
      // Without an announced length, the kit's read status decides.
      const bool whole = nContentLength != 0 ? nReceived == nContentLength : bReadOk;
      QString text = whole ? kDownloadSuccess.toString() : QStringLiteral("Read Error");
      // A range was asked for and the whole file came back.
      if (nStatusCode == 200 && nStartOffset != 0) {
        text += QStringLiteral(" ( not support range )");
      }
      return text;
    }
    case 403:
      return QStringLiteral("403 error : Forbidden");
    case 404:
      return QStringLiteral("404 error : Not Found");
    case 407:
      return QStringLiteral("407 error : Proxy Authentication Required");
    default:
      return QStringLiteral("Download Error, status code : %1").arg(nStatusCode);
  }
}

DownloadStatistics ComputeDownloadStatistics(qint64 nReceived, qint64 nContentLength, qint64 nElapsedMs) {
  if (nElapsedMs == 0) {
    // Keeps the speed computation from dividing by zero on a first tick.
    nElapsedMs = 100;
  }
  DownloadStatistics stats;
  stats.elapsed = QStringLiteral("%1 Second").arg(nElapsedMs / 1000);
  stats.downloaded = FormatKBSize(nReceived);
  if (nContentLength != 0) {
    // E.g. 2,048,000 of 4,096,000 bytes after 4000 ms gives 50, "2,000 KB (50%)", "500 KB / S" and
    // "4 Second".
    stats.percent = int(double(nReceived) * 100.0 / double(nContentLength));
    stats.downloaded += QStringLiteral(" (%1%)").arg(stats.percent);
  }
  stats.speed =
      FormatKBSize(qint64(double(nReceived) * 1000.0 / double(nElapsedMs))) + QStringLiteral(" / S");
  return stats;
}

bool IsUrlSyntax(const QString& strText) {
  static const QRegularExpression kUrl(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:."),
                                       QRegularExpression::DotMatchesEverythingOption);
  return kUrl.match(strText).hasMatch();
}

namespace {

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Unreserved and reserved characters of RFC 3986, which a URL carries as they are.
bool StaysAsItIs(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
         std::strchr("-._~:/?#[]@!$&'()*+,;=", c) != nullptr;
}

}  // namespace

QByteArray EncodeUrlForRequest(const QString& strUrl) {
  const QByteArray bytes = strUrl.toUtf8();
  QByteArray encoded;
  encoded.reserve(bytes.size());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    const bool escape =
        c == '%' && i + 2 < bytes.size() && IsHexDigit(bytes[i + 1]) && IsHexDigit(bytes[i + 2]);
    if (c != '\0' && (escape || StaysAsItIs(c))) {
      encoded += c;
    } else {
      // Any other byte becomes %XX in upper-case hex, padded to two digits: a space gives %20, a
      // newline %0A, and a NUL %00.
      encoded += '%' + QByteArray::number(static_cast<unsigned char>(c), 16).toUpper().rightJustified(2, '0');
    }
  }
  return encoded;
}
