#include "app/core/CatalogRefresh.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QUrl>

#include <filesystem>
#include <system_error>

#include "app/core/CatalogSignature.h"
#include "app/core/CatalogSignatureCheck.h"

bool DownloadFailed(bool bAttempted, QStringView result) { return bAttempted && result != kDownloadSuccess; }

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

DownloadFailure CatalogRefreshFailure(const QString& result, const DownloadFailure& lastDownload,
                                      const QString& url) {
  if (result == kDownloadSuccess) {
    return {};
  }
  const QString host = QUrl(url).host();
  if (result.startsWith(u"Signature refused")) {
    return {DownloadCause::SignatureRefused, 0, host};
  }
  if (lastDownload.Failed()) {
    return lastDownload;
  }
  // The downloads went well and the file could not be put in place; or nothing said why,
  // which only a download that never started leaves.
  return {result.startsWith(u"Write Error") ? DownloadCause::CannotWrite : DownloadCause::NotReachable, 0,
          host};
}

// Why a catalog file was refused goes to standard error, for users and support: the
// popup only says which file failed.
Q_LOGGING_CATEGORY(lcCatalog, "tarvik.catalog")

namespace {

// A hidden name beside PATH for a download that is not yet trusted.
QString Unverified(const QString& path, const char* suffix) {
  const QFileInfo info(path);
  return info.path() + QStringLiteral("/.") + info.fileName() + QLatin1String(suffix) +
         QStringLiteral(".unverified");
}

QByteArray ReadCapped(const QString& path, qint64 cap) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.read(cap + 1) : QByteArray();
}

}  // namespace

CatalogTrust CatalogTrustFor(const QString& programFolder, const QString& dataFolder) {
  QString folder = programFolder;
  if (!folder.isEmpty() && !folder.endsWith(u'/')) {
    folder += u'/';
  }
  return {ReadCatalogKeys(folder + QLatin1String(kCatalogKeysFile)),
          dataFolder + QLatin1String(kCatalogStateFile)};
}

QString RefreshCatalogFile(const CatalogDownload& download, const QString& url, const QString& path,
                           const CatalogTrust& trust, qint64 now) {
  if (!trust.keys.requiresSignatures) {
    return download(url, path, 0);
  }
  const QString catalogPath = Unverified(path, "");
  const QString signaturePath = Unverified(path, kCatalogSignatureSuffix);
  const auto cleanUp = qScopeGuard([&] {
    QFile::remove(catalogPath);
    QFile::remove(signaturePath);
  });

  const QString catalogResult = download(url, catalogPath, 0);
  if (catalogResult != kDownloadSuccess) {
    return catalogResult;
  }
  const QString signatureResult =
      download(url + QLatin1String(kCatalogSignatureSuffix), signaturePath, kMaxCatalogSignatureSize);
  if (signatureResult != kDownloadSuccess) {
    return QStringLiteral("Signature: %1")
        .arg(signatureResult.isEmpty() ? QStringLiteral("no answer") : signatureResult);
  }
  const QString fileName = QFileInfo(path).fileName();
  const CatalogCheck check = CheckCatalogSignature(
      fileName, catalogPath, ReadCapped(signaturePath, kMaxCatalogSignatureSize), trust.keys.keys, now,
      CatalogSignatureState::Load(trust.statePath).Earlier(fileName));
  if (!check.ok) {
    qCWarning(lcCatalog).noquote() << QStringLiteral("%1 refused: %2").arg(fileName, check.message);
    return QStringLiteral("Signature refused: %1").arg(check.message);
  }
  std::error_code error;
  std::filesystem::rename(QFile::encodeName(catalogPath).toStdString(), QFile::encodeName(path).toStdString(),
                          error);
  if (error) {
    return QStringLiteral("Write Error: %1").arg(QString::fromStdString(error.message()));
  }
  // The catalog is in place; a state file that cannot be written only forgets this
  // serial, so the next check compares with an older one.
  RecordAcceptedCatalog(trust.statePath, check.signature);
  return kDownloadSuccess.toString();
}
