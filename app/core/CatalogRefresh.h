#pragma once

#include <QString>
#include <QStringView>

// What the main window decides after the two catalog downloads at start.

// A download counts as failed when its result text is neither empty nor "Success": an
// empty result means it was skipped or no connection could be made at all.
bool DownloadFailed(QStringView result);

// The marker put into the failure message: "#1 " when the device catalog failed
// (whether or not the update information failed too), "#2 " when only the update
// information failed, empty when neither failed (no popup).
QString DownloadFailureMarker(bool bCatalogFailed, bool bUpdateInfoFailed);

// The popup's extra text: MESSAGE with every "%d" replaced by MARKER.
QString DownloadFailureText(const QString& message, const QString& marker);
