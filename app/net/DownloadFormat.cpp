#include "app/net/DownloadFormat.h"

#include <QUrl>

QString FormatKBSize(qint64 nBytes) {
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
      const bool whole = nContentLength != 0 ? nReceived == nContentLength : bReadOk;
      QString text = whole ? QStringLiteral("Success") : QStringLiteral("Read Error");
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
    nElapsedMs = 100;
  }
  DownloadStatistics stats;
  stats.strElapsed = QStringLiteral("%1 Second").arg(nElapsedMs / 1000);
  stats.strDownloaded = FormatKBSize(nReceived);
  if (nContentLength != 0) {
    stats.nPercent = int(double(nReceived) * 100.0 / double(nContentLength));
    stats.strDownloaded += QStringLiteral(" (%1%)").arg(stats.nPercent);
  }
  stats.strSpeed =
      FormatKBSize(qint64(double(nReceived) * 1000.0 / double(nElapsedMs))) + QStringLiteral(" / S");
  return stats;
}

bool IsUrlSyntax(const QString& strText) {
  const QUrl url(strText, QUrl::StrictMode);
  return url.isValid() && url.scheme().size() >= 2 && strText.size() > url.scheme().size() + 1;
}
