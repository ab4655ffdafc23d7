/*
 * Builds the panel's status line as a list of key and value parts and renders it as text.
 * RestingStatus reads the device record and reuses ComputeButtonStates so that the line matches
 * the buttons. ActionStatus reports an action's result and falls back to RestingStatus when the
 * record shows no change. StatusText then looks each key up through a function the caller gives
 * and joins the results.
 */
#include "app/core/PanelStatus.h"

#include "app/core/PanelRules.h"

namespace {

StatusPart Part(QStringView key, const QString& value = QString()) { return {key.toString(), value}; }

}  // namespace

StatusLine RestingStatus(const DEVICE_INFO& d) {
  using namespace statuskey;
  StatusLine line;
  const QString installed = DeviceTextOf(d.szDisplayVersion);
  const QString latest = DeviceTextOf(d.szLatestVersion);
  // debug is false so that the resting line describes the device itself, not the debug-mode
  // firmware button.
  const ButtonStates buttons = ComputeButtonStates(d, false);
  if (IsEmptyText(d.szRegKey)) {
    line.append(Part(kNoSoftware));
  } else if (d.bInstalled == 0) {
    line.append(Part(kNotInstalled));
    if (!latest.isEmpty()) {
      line.append(Part(kAvailable, latest));
    }
  } else {
    line.append(installed.isEmpty() ? Part(kInstalledUnknown) : Part(kInstalled, installed));
    // The same comparison that enables UPDATE, so that line and button agree; without
    // a catalog version there is nothing to compare with.
    if (buttons.update) {
      line.append(Part(kUpdate, latest));
    } else if (!latest.isEmpty()) {
      line.append(Part(kUpToDate));
    }
  }
  // Both conditions are needed: the button needs a connected device with a firmware URL, and an
  // empty szFirmwareInfo leaves nothing to show.
  if (const QString firmware = DeviceTextOf(d.szFirmwareInfo);
      buttons.firmwareUpdate && !firmware.isEmpty()) {
    line.append(Part(kFirmware, firmware));
  }
  return line;
}

StatusLine ActionStatus(PanelAction action, const QString& versionBefore, const DEVICE_INFO& after) {
  using namespace statuskey;
  const QString version = DeviceTextOf(after.szDisplayVersion);
  const bool installed = after.bInstalled != 0;
  switch (action) {
    case PanelAction::Install:
      if (installed) {
        // An install with no readable version still reports the installed state, using the resting
        // key rather than a done key.
        return {version.isEmpty() ? Part(kInstalledUnknown) : Part(kDoneInstalled, version)};
      }
      break;
    case PanelAction::Update:
      if (installed && version.isEmpty()) {
        return {Part(kDoneUpdateFinished)};
      }
      // An update that left the version unchanged breaks out to the resting state: "1.9" before
      // and "1.9" after gives no DONE_UPDATED.
      if (installed && version != versionBefore) {
        return {Part(kDoneUpdated, version)};
      }
      break;
    case PanelAction::Uninstall:
      if (!installed) {
        return {Part(kDoneRemoved)};
      }
      break;
    case PanelAction::Firmware:
      // The firmware updater leaves no trace to read back: it ran to its end.
      return {Part(kDoneFirmware)};
  }
  return RestingStatus(after);
}

QString StatusText(const StatusLine& line, const std::function<QString(QStringView key)>& textOf) {
  QStringList texts;
  for (const StatusPart& part : line) {
    QString text = textOf(part.key);
    // A key whose text comes back empty adds neither a part nor a separator.
    if (text.isEmpty()) {
      continue;
    }
    if (!part.value.isEmpty()) {
      // With the text "Installed" and the value "1.2" the result is "Installed 1.2"; with
      // "Installed %1" it is the same.
      text = text.contains(QLatin1String("%1")) ? text.arg(part.value) : text + u' ' + part.value;
    }
    texts.append(text);
  }
  return texts.join(QStringLiteral(" · "));
}
