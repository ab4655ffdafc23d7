#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "app/core/DeviceInfo.h"

// What the status line in the panel's strip says about the selected device: which
// texts of the skin's DEVICE_LIST_DLG strings, with which values in their %1. The
// panel only looks the texts up and draws them.

namespace statuskey {
// At rest, in the order the parts are shown.
inline constexpr QStringView kNoSoftware = u"STATUS_NO_SOFTWARE";
inline constexpr QStringView kNotInstalled = u"STATUS_NOT_INSTALLED";
inline constexpr QStringView kAvailable = u"STATUS_AVAILABLE";  // %1: the catalog's version
inline constexpr QStringView kInstalled = u"STATUS_INSTALLED";  // %1: the installed version
inline constexpr QStringView kInstalledUnknown = u"STATUS_INSTALLED_UNKNOWN";
inline constexpr QStringView kUpdate = u"STATUS_UPDATE";  // %1: the catalog's version
inline constexpr QStringView kUpToDate = u"STATUS_UP_TO_DATE";
inline constexpr QStringView kFirmware = u"STATUS_FIRMWARE";  // %1: the catalog's firmware
// After an action.
inline constexpr QStringView kDoneInstalled = u"DONE_INSTALLED";  // %1: the installed version
inline constexpr QStringView kDoneUpdated = u"DONE_UPDATED";      // %1: the installed version
inline constexpr QStringView kDoneUpdateFinished = u"DONE_UPDATE_FINISHED";
inline constexpr QStringView kDoneRemoved = u"DONE_REMOVED";
inline constexpr QStringView kDoneFirmware = u"DONE_FIRMWARE";
}  // namespace statuskey

// One text of the line and the value for its %1, if it has one.
struct StatusPart {
  QString key;
  QString value;
  bool operator==(const StatusPart&) const = default;
};
using StatusLine = QList<StatusPart>;

// The selected device's state: whether its software is installed and in which
// version, whether the catalog has a newer one (exactly when UPDATE is enabled), and
// the catalog's firmware when FW_UPDATE would fetch it.
StatusLine RestingStatus(const DEVICE_INFO& d);

enum class PanelAction { Install, Update, Uninstall, Firmware };

// What ACTION did, read from the device's state AFTER it and the installed version
// before it. An installer, updater or uninstaller that ended without changing the
// state reports nothing done: the line shows the resting state then.
StatusLine ActionStatus(PanelAction action, const QString& versionBefore, const DEVICE_INFO& after);

// The line's texts joined by a middle dot. TEXTOF gives a key's text in the skin's
// language; a key the skin lacks drops out, a text without its %1 keeps the value
// after it.
QString StatusText(const StatusLine& line, const std::function<QString(QStringView key)>& textOf);
