/*
 * Checks the status line the panel shows beside a device. RestingStatus builds it from a record
 * and ActionStatus from an action, the version before it and the record after. StatusText turns
 * the line's keyed parts into text through a lookup. The English helper gives that lookup a fixed
 * table, so each expected line reads as the user would see it, with parts joined by " · ".
 */
#include <QHash>

#include <gtest/gtest.h>

#include "app/core/PanelStatus.h"
#include "tests/support/QtPrinters.h"

namespace {

// A line as the English texts below read, so that a row shows what the user sees.
QString English(const StatusLine& line) {
  // A key missing from this table maps to an empty QString through value(), and the last test
  // shows that such a part drops out of the line.
  const QHash<QString, QString> texts{
      {"STATUS_NO_SOFTWARE", "No software"},       {"STATUS_NOT_INSTALLED", "Not installed"},
      {"STATUS_AVAILABLE", "%1 available"},        {"STATUS_INSTALLED", "%1 installed"},
      {"STATUS_INSTALLED_UNKNOWN", "Installed"},   {"STATUS_UPDATE", "update to %1"},
      {"STATUS_UP_TO_DATE", "up to date"},         {"STATUS_FIRMWARE", "firmware %1"},
      {"DONE_INSTALLED", "Installed %1"},          {"DONE_UPDATED", "Updated to %1"},
      {"DONE_UPDATE_FINISHED", "Update finished"}, {"DONE_REMOVED", "Removed"},
      {"DONE_FIRMWARE", "Firmware updated"},
  };
  // Each key is copied into a QString because the table is keyed by QString.
  return StatusText(line, [&](QStringView key) { return texts.value(key.toString()); });
}

// A device's state for one row; installedVersion is written into szDisplayVersion.
struct Device {
  qint32 connected;
  bool installed;
  const char* regKey;
  const char* installedVersion;
  const char* latestVersion;
  const char* firmwareUrl;
  const char* firmwareInfo;
};

// Builds the record both status tests read; bInstalled becomes 1 or 0, and each text goes in
// through SetDeviceText.
DEVICE_INFO Record(const Device& c) {
  DEVICE_INFO d{};
  d.bConnected = c.connected;
  d.bInstalled = c.installed ? 1 : 0;
  SetDeviceText(d.szRegKey, QString::fromLatin1(c.regKey));
  SetDeviceText(d.szDisplayVersion, QString::fromLatin1(c.installedVersion));
  SetDeviceText(d.szLatestVersion, QString::fromLatin1(c.latestVersion));
  SetDeviceText(d.szFirmwareUrl, QString::fromLatin1(c.firmwareUrl));
  SetDeviceText(d.szFirmwareInfo, QString::fromLatin1(c.firmwareInfo));
  return d;
}

// The rows show that a record not yet installed adds "available" only when the catalog version is
// known, and that "update to" and "up to date" follow the same part-by-part comparison the buttons
// use. A firmware part appears only for a plugged device that has both a firmware address and
// firmware info.
TEST(PanelStatus, RestingLineFollowsTheDevicesStateAndAgreesWithTheButtons) {
  const struct {
    const char* name;
    Device device;
    const char* line;
  } cases[] = {
      {"not installed, catalog version known",
       {1, false, "K", "", "1.2", "", ""},
       "Not installed · 1.2 available"},
      {"not installed, no catalog version", {1, false, "K", "", "", "", ""}, "Not installed"},
      {"no software in the catalog", {1, false, "", "", "1.2", "", ""}, "No software"},
      {"update available", {1, true, "K", "1.0", "1.2", "", ""}, "1.0 installed · update to 1.2"},
      // Compared part by part as numbers, as UPDATE is: 1.10 is newer than 1.9.
      {"update by numbers", {1, true, "K", "1.9", "1.10", "", ""}, "1.9 installed · update to 1.10"},
      {"installed is newer", {1, true, "K", "1.10", "1.9", "", ""}, "1.10 installed · up to date"},
      {"up to date", {1, true, "K", "1.2", "1.2", "", ""}, "1.2 installed · up to date"},
      // Without a catalog version nothing says whether it is current.
      {"no catalog version", {1, true, "K", "1.2", "", "", ""}, "1.2 installed"},
      {"installed version unknown", {1, true, "K", "", "1.2", "", ""}, "Installed · update to 1.2"},
      {"firmware of a plugged device",
       {1, true, "K", "1.2", "1.2", "fw.zip", "v2.04"},
       "1.2 installed · up to date · firmware v2.04"},
      // FW_UPDATE is off for an unplugged device: its firmware is not offered.
      {"firmware of an unplugged device",
       {0, true, "K", "1.2", "1.2", "fw.zip", "v2.04"},
       "1.2 installed · up to date"},
      {"firmware without an address", {1, false, "K", "", "", "", "v2.04"}, "Not installed"},
      {"firmware without a name", {1, false, "K", "", "", "fw.zip", ""}, "Not installed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected lines hold the middle dot as UTF-8 bytes, so they are read with fromUtf8.
    EXPECT_EQ(English(RestingStatus(Record(c.device))), QString::fromUtf8(c.line));
  }
}

// The action's own text appears only when the record after it shows the change: installed after
// Install, a changed version after Update, not installed after Uninstall. Otherwise the row
// expects the resting line. Without a version, the rows expect "Installed" or "Update finished".
TEST(PanelStatus, ActionLineSaysWhatTheActionDidOrFallsBackToTheState) {
  const struct {
    const char* name;
    PanelAction action;
    const char* versionBefore;
    Device after;
    const char* line;
  } cases[] = {
      {"installed", PanelAction::Install, "", {1, true, "K", "1.1.0", "1.2", "", ""}, "Installed 1.1.0"},
      {"installed without a version",
       PanelAction::Install,
       "",
       {1, true, "K", "", "1.2", "", ""},
       "Installed"},
      {"installer changed nothing",
       PanelAction::Install,
       "",
       {1, false, "K", "", "1.2", "", ""},
       "Not installed · 1.2 available"},
      {"updated", PanelAction::Update, "1.0", {1, true, "K", "1.2", "1.2", "", ""}, "Updated to 1.2"},
      {"updated without a version",
       PanelAction::Update,
       "",
       {1, true, "K", "", "1.2", "", ""},
       "Update finished"},
      {"updater changed nothing",
       PanelAction::Update,
       "1.0",
       {1, true, "K", "1.0", "1.2", "", ""},
       "1.0 installed · update to 1.2"},
      {"removed", PanelAction::Uninstall, "1.2", {1, false, "K", "", "1.2", "", ""}, "Removed"},
      {"uninstaller left it",
       PanelAction::Uninstall,
       "1.2",
       {1, true, "K", "1.2", "1.2", "", ""},
       "1.2 installed · up to date"},
      {"firmware", PanelAction::Firmware, "", {1, false, "K", "", "", "fw.zip", "v2.04"}, "Firmware updated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // versionBefore is the version the record showed before the action; "updater changed nothing"
    // passes 1.0 with 1.0 still installed after it.
    EXPECT_EQ(English(ActionStatus(c.action, QString::fromLatin1(c.versionBefore), Record(c.after))),
              QString::fromUtf8(c.line));
  }
}

// Covers each rule of StatusText with one part per key: %1 takes the value, a text without %1 gets
// the value after a blank, an empty text drops its part, and a value is never read as a
// placeholder.
TEST(PanelStatus, TextsFillTheirPlaceholderAndMissingTextsDropOut) {
  const StatusLine line{{"A", "1.2"}, {"B", ""}, {"C", "v2"}, {"D", "%2"}};
  const QHash<QString, QString> texts{
      {"A", "Version %1 installée"},
      {"B", ""},          // a skin made before the status line
      {"C", "Firmware"},  // a translation that lost its %1 still shows the value
      {"D", "%1 ok"},     // a value is inserted as it is, never read as a placeholder
  };
  EXPECT_EQ(StatusText(line, [&](QStringView key) { return texts.value(key.toString()); }),
            "Version 1.2 installée · Firmware v2 · %2 ok");
  // A line with no parts gives an empty string even though this lookup answers every key.
  EXPECT_EQ(StatusText({}, [](QStringView) { return QString("x"); }), "");
}

}  // namespace
