#include "app/core/CatalogRefresh.h"

bool DownloadFailed(bool bAttempted, QStringView result) { return bAttempted && result != u"Success"; }

QString DownloadFailureMarker(bool bCatalogFailed, bool bUpdateInfoFailed) {
  if (bCatalogFailed) {
    return QStringLiteral("#1 ");
  }
  if (bUpdateInfoFailed) {
    return QStringLiteral("#2 ");
  }
  return QString();
}

QString DownloadFailureText(const QString& message, const QString& marker) {
  QString text = message;
  return text.replace(QLatin1String("%d"), marker);
}
