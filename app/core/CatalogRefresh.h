#pragma once

#include <QString>
#include <QStringView>

// What the main window decides after the two catalog downloads at start.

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
