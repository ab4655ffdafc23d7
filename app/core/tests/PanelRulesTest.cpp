/*
 * Checks the panel's rules in table form: how IsNewerVersion compares two dotted version texts,
 * and which records IsListed shows and which buttons ComputeButtonStates enables for a DEVICE_INFO
 * built from each row. Both calls take the same record and the same debug flag, so each row states
 * the listing and the buttons together.
 */
#include <gtest/gtest.h>

#include "app/core/PanelRules.h"
#include "tests/support/QtPrinters.h"

namespace {

// The rows with letters, empty parts and a part too large for a number fix how such texts compare,
// so changing IsNewerVersion means changing these rows with it.
TEST(IsNewerVersion, ComparesDottedPartsAsNumbers) {
  const struct {
    const char* installed;
    const char* latest;
    bool newer;
  } cases[] = {
      {"1.2", "1.2.3", true},
      {"1.10", "1.9", false},
      {"1.9", "1.10", true},
      {"2.0", "2.0", false},
      {"1.2.3", "1.2", false},
      {"", "1.0", true},
      {"1.0", "", false},
      {"", "", false},
      {"1", "1.0.0.1", false},
      {"1.2", "2", true},
      {"v2", "1", true},
      // A text without more parts repeats its last one: 1 is read as 1.1.1.1 here.
      {"1.0.0.1", "1", true},
      {"1.2a", "1.3", true},
      {"1.", "1.0", false},
      {"1..2", "1..3", true},
      {"99999999999", "1", false},
  };
  for (const auto& c : cases) {
    // The loop has no SCOPED_TRACE, so the streamed pair is what names a failing row.
    EXPECT_EQ(IsNewerVersion(c.installed, c.latest), c.newer) << c.installed << " -> " << c.latest;
  }
}

// One row of the button table: the record's fields, the debug flag, and what the listing and the
// buttons should be.
struct DeviceState {
  const char* name;
  // Copied as it is into bConnected; the rows use only 0 and 1.
  qint32 connected;
  bool installed;
  const char* regKey;
  const char* displayVersion;
  const char* latestVersion;
  const char* firmwareUrl;
  bool debug;
  bool listed;
  ButtonStates buttons;
};

// The rows show that install stays enabled even for an unlisted record, that firmware needs a
// plugged device with a firmware address or the debug flag, and that an empty registry key
// disables every button but firmware. Update follows IsNewerVersion: 1.9 against 1.10 enables it.
TEST(PanelRules, ListsAndEnablesButtonsFromTheRecordsState) {
  // Buttons: install, start, update, uninstall, firmware.
  const DeviceState cases[] = {
      {"nothing", 0, false, "K", "", "1.0", "", false, false, {true, false, false, false, false}},
      {"plugged, not installed",
       1,
       false,
       "K",
       "",
       "1.0",
       "fw",
       false,
       true,
       {true, false, false, false, true}},
      {"installed and current",
       0,
       true,
       "K",
       "2.0",
       "2.0",
       "fw",
       false,
       true,
       {false, true, false, true, false}},
      {"installed, update available",
       1,
       true,
       "K",
       "1.9",
       "1.10",
       "",
       false,
       true,
       {false, true, true, true, false}},
      {"no software known", 1, true, "", "1.0", "2.0", "fw", false, true, {false, false, false, false, true}},
      {"debug lists and offers firmware",
       0,
       false,
       "K",
       "",
       "",
       "",
       true,
       true,
       {true, false, false, false, true}},
  };
  for (const DeviceState& c : cases) {
    SCOPED_TRACE(c.name);
    // Value-initialised so that every field a row does not set starts at zero.
    DEVICE_INFO d{};
    d.bConnected = c.connected;
    d.bInstalled = c.installed ? 1 : 0;
    SetDeviceText(d.szRegKey, QString::fromLatin1(c.regKey));
    SetDeviceText(d.szDisplayVersion, QString::fromLatin1(c.displayVersion));
    SetDeviceText(d.szLatestVersion, QString::fromLatin1(c.latestVersion));
    SetDeviceText(d.szFirmwareUrl, QString::fromLatin1(c.firmwareUrl));
    EXPECT_EQ(IsListed(d, c.debug), c.listed);
    // Compared field by field, so a failure names the button that differs.
    const ButtonStates got = ComputeButtonStates(d, c.debug);
    EXPECT_EQ(got.install, c.buttons.install);
    EXPECT_EQ(got.start, c.buttons.start);
    EXPECT_EQ(got.update, c.buttons.update);
    EXPECT_EQ(got.uninstall, c.buttons.uninstall);
    EXPECT_EQ(got.firmwareUpdate, c.buttons.firmwareUpdate);
  }
}

}  // namespace
