// glib's headers use "signals" as a name: they come before any Qt header.
#include <umockdev.h>

#include <QFileInfo>

#include <gtest/gtest.h>

#include "cli/tests/WenloRunner.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Four CRLF records: a full first record whose quoted name uses doubled quotes for one quote, a
// header-like line, a short Keyboard record with a 0x-prefixed PID, and a Pad record with an empty
// key. The tests expect the header-like line, record 2, to be refused and the other three to be
// printed.
const char kCatalog[] =
    "\"Mouse \"\"One\"\"\",2516,27,0,Mouse,MouseKey,1.10,dl/m.zip,,dl/fw.zip,fw,s.png,b.png,inst,upd,"
    "App -x,Vendor\\Tool,Mouse.desktop,"
    "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD,not-a-digest\r\n"
    "Name,VID,PID,PID2,Type,Key\r\n"
    "Keyboard,2516,0x28,29,Keyboard,KeysKey,2.0\r\n"
    "Pad,2516,30,0,Mouse,\r\n";

class CatalogCommands : public IsolatedTest {
 protected:
  // Writes kCatalog afresh on each call, so a test may call it more than once and always gets the
  // same file.
  QString WriteCatalog() {
    const QString path = m_env.Path("DeviceInfoList.csv");
    EXPECT_TRUE(WriteTestFile(path, kCatalog));
    return path;
  }
};

TEST_F(CatalogCommands, CatalogPrintsEveryAcceptedRecordAndNamesTheOthers) {
  const WenloRun run = Wenlo({"catalog", WriteCatalog()});
  EXPECT_EQ(run.exitCode, 0);
  const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3) << run.out.toStdString();
  // VID and PID are read as hexadecimal: 2516 prints as 9494 and 27 as 39, and the name comes back
  // with its doubled quotes made single.
  EXPECT_EQ(
      lines[0],
      R"({"szName":"Mouse \"One\"","nVid":9494,"nPid":39,"nPid2":0,"szType":"Mouse","szRegKey":"MouseKey",)"
      R"("szLatestVersion":"1.10","szSoftwareUrl":"dl/m.zip","szFirmwareInfo":"","szFirmwareUrl":"dl/fw.zip",)"
      R"("szFirmwareExe":"fw","szSmallPicUrl":"s.png","szBigPicUrl":"b.png","szInstallExe":"inst",)"
      R"("szUpdateExe":"upd","szStartCmd":"App -x","szStartMenuFolder":"Vendor\\Tool",)"
      R"("szDesktopLink":"Mouse.desktop",)"
      R"("szSoftwareSha256":"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD",)"
      R"("szFirmwareSha256":"not-a-digest"})");
  // Fields the Keyboard record lacks print as empty strings rather than being left out.
  EXPECT_TRUE(lines[1].endsWith(R"("szSoftwareSha256":"","szFirmwareSha256":""})")) << lines[1].toStdString();
  // The PIDs are hexadecimal with or without 0x: 0x28 gives 40 and 29 gives 41.
  EXPECT_TRUE(lines[1].startsWith(R"({"szName":"Keyboard","nVid":9494,"nPid":40,"nPid2":41,)"));
  EXPECT_TRUE(lines[2].startsWith(R"({"szName":"Pad",)"));
  EXPECT_TRUE(run.err.contains("record 2 gives no device")) << run.err.toStdString();

  // A missing file exits 1; a missing FILE argument exits 2.
  EXPECT_EQ(Wenlo({"catalog", m_env.Path("none.csv")}).exitCode, 1);
  EXPECT_EQ(Wenlo({"catalog"}).exitCode, 2);
}

TEST_F(CatalogCommands, UpdateInfoAndNewer) {
  ASSERT_TRUE(WriteTestFile(m_env.Path("DownloadInfo.csv"), "1.0,http://a/1\r\n2.0,http://a/2\r\n"));
  // With 1.0 and 2.0 listed, 2.0 and its link are printed; without a file two empty lines are
  // still printed and the exit code is 1.
  EXPECT_EQ(Wenlo({"update-info", m_env.Path("DownloadInfo.csv")}).out, "2.0\nhttp://a/2\n");
  const WenloRun missing = Wenlo({"update-info", m_env.Path("none.csv")});
  EXPECT_EQ(missing.out, "\n\n");
  EXPECT_EQ(missing.exitCode, 1);

  // 1.10 counts as newer than 1.9, so the parts are not compared as text.
  const WenloRun newer = Wenlo({"newer", "1.9", "1.10"});
  EXPECT_EQ(newer.out, "newer\n");
  EXPECT_EQ(newer.exitCode, 0);
  const WenloRun same = Wenlo({"newer", "2.0", "2.0"});
  EXPECT_EQ(same.out, "not newer\n");
  EXPECT_EQ(same.exitCode, 1);
}

TEST_F(CatalogCommands, DevicesListsWhatThePanelWouldShow) {
  UMockdevTestbed* testbed = umockdev_testbed_new();
  // umockdev can fake devices only when the test runs under umockdev-wrapper; the added HID device
  // carries the first record's VID and PID, so only Mouse shows as connected.
  ASSERT_TRUE(umockdev_in_mock_environment()) << "run under umockdev-wrapper";
  g_free(umockdev_testbed_add_device(testbed, "hid", "0003:2516:0027.0001", nullptr, nullptr, "HID_ID",
                                     "0003:00002516:00000027", nullptr));

  platform::RegistryStore store;
  const QString key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KeysKey";
  // Keyboard's installed 1.9 is below its catalog version 2.0, so it expects update true; Mouse's
  // 1.10 equals its latest, so update stays false.
  ASSERT_TRUE(store.SetString(platform::RegRoot::LocalMachine, key, "DisplayVersion", "1.9").Ok());
  ASSERT_TRUE(store.SetString(platform::RegRoot::LocalMachine, key, "InstallLocation", "/opt/keys/").Ok());
  const QString mouseKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\MouseKey";
  ASSERT_TRUE(store.SetString(platform::RegRoot::LocalMachine, mouseKey, "DisplayVersion", "1.10").Ok());
  const QString desktopLink = platform::CommonDesktopFolder() + "Mouse.desktop";
  ASSERT_TRUE(WriteTestFile(desktopLink, "x"));

  // Pad, which has no key, is left out of this listing; with --debug below it is the third line,
  // with PID 30 read as 48.
  const WenloRun run = Wenlo({"devices", "--catalog", WriteCatalog()});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out,
            R"({"szName":"Mouse \"One\"","nVid":9494,"nPid":39,"bConnected":true,"bInstalled":true,)"
            R"("szDisplayVersion":"1.10","szInstallLocation":"","install":false,"start":true,"update":false,)"
            R"("uninstall":true,"fw_update":true})"
            "\n"
            R"({"szName":"Keyboard","nVid":9494,"nPid":40,"bConnected":false,"bInstalled":true,)"
            R"("szDisplayVersion":"1.9","szInstallLocation":"/opt/keys/","install":false,"start":true,)"
            R"("update":true,"uninstall":true,"fw_update":false})"
            "\n");
  // Looking never removes the software's own shortcuts.
  EXPECT_TRUE(QFileInfo::exists(desktopLink));

  const WenloRun debug = Wenlo({"devices", "--catalog", WriteCatalog(), "--debug"});
  EXPECT_EQ(debug.out.count('\n'), 3);
  EXPECT_TRUE(
      debug.out.contains(R"("szName":"Pad","nVid":9494,"nPid":48,"bConnected":false,"bInstalled":false,)"
                         R"("szDisplayVersion":"","szInstallLocation":"","install":false,"start":false,)"
                         R"("update":false,"uninstall":false,"fw_update":true})"));
  g_object_unref(testbed);
}

TEST_F(CatalogCommands, DevicesReadsTheCatalogOfTheDataFolder) {
  ASSERT_TRUE(WriteTestFile(platform::AppDataFolder() + "TarvikWenlo/DeviceInfoList.csv", kCatalog));
  // Without --catalog the file is read from TarvikWenlo under AppDataFolder.
  const WenloRun run = Wenlo({"devices", "--debug"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out.count('\n'), 3);
  EXPECT_EQ(Wenlo({"devices", "--bogus"}).exitCode, 2);
}

TEST_F(CatalogCommands, DevicesNamesADamagedRegistryStoreInsteadOfListingNothingInstalled) {
  const QString storeFile = platform::RegistryStore().StoreFile(platform::RegRoot::LocalMachine);
  // A store file that cannot be parsed must fail the command with its path on standard error,
  // print no device, and stay byte for byte as it was.
  ASSERT_TRUE(WriteTestFile(storeFile, "{ not a store"));
  const WenloRun run = Wenlo({"devices", "--catalog", WriteCatalog(), "--debug"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.out.isEmpty());
  EXPECT_TRUE(run.err.contains(storeFile)) << run.err.toStdString();
  EXPECT_EQ(ReadTestFile(storeFile), "{ not a store");
}

}  // namespace
