#pragma once

#include <QString>
#include <QStringView>

#include <functional>

#include "app/core/CatalogSignatureKeys.h"
#include "app/net/DownloadFailure.h"

// What the main window decides after the two catalog downloads at start, and the
// download-and-replace step of each catalog file.

// A download that was made counts as failed unless its result text is "Success". That
// includes an empty result, which the download leaves when no connection could be made:
// a server that cannot be reached is a failure the user is told about. A download that
// was skipped (debug mode) is not a failure.
bool DownloadFailed(bool bAttempted, QStringView result);

// The marker put into the failure message: "#1 " when the device catalog failed
// (whether or not the update information failed too), "#2 " when only the update
// information failed, empty when neither failed (no popup).
QString DownloadFailureMarker(bool bCatalogFailed, bool bUpdateInfoFailed);

// The popup's extra text: MESSAGE with every "%d" replaced by MARKER.
QString DownloadFailureText(const QString& message, const QString& marker);

// Downloads URL into PATH and returns the download's result text ("Success" when PATH is
// fresh). MAXBYTES caps the body; 0 leaves the caller's own cap for catalog files.
using CatalogDownload = std::function<QString(const QString& url, const QString& path, qint64 maxBytes)>;

// The maker's keys of the program folder and where the accepted serials are kept.
struct CatalogTrust {
  CatalogKeyFile keys;
  QString statePath;
};
CatalogTrust CatalogTrustFor(const QString& programFolder, const QString& dataFolder);

// Brings the catalog file at PATH up to date from URL. When TRUST requires no signatures
// this is the download itself. Otherwise the file and its signature (URL + ".sig", at most
// 64 KiB) are fetched under hidden names beside PATH, and only a file whose signature
// passes the check at NOW (seconds since the epoch) replaces PATH, whose serial is then
// recorded; on any failure PATH stays as it was and nothing is left beside it. Returns
// "Success" or why the refresh failed (a download's result text, or the refusal).
QString RefreshCatalogFile(const CatalogDownload& download, const QString& url, const QString& path,
                           const CatalogTrust& trust, qint64 now);

// Why the refresh of the catalog file at URL failed, for people: RESULT is what
// RefreshCatalogFile returned and LASTDOWNLOAD the failure of the last download it made. A
// refused signature and a file that could not be put in place are the refresh's own causes;
// any other failure is the download's. No cause for "Success".
DownloadFailure CatalogRefreshFailure(const QString& result, const DownloadFailure& lastDownload,
                                      const QString& url);
