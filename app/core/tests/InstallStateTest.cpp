/*
 * Tests how RefreshInstallState fills a DEVICE_INFO from the uninstall entry named by szRegKey
 * and, when that entry exists and the environment asks for it, deletes the desktop link and
 * start-menu folder the record names. Most tests use an InstallEnvironment built from an in-memory
 * UninstallSnapshot; the last two fill a platform::RegistryStore and check that a loaded snapshot
 * answers as live RegistryUninstallEntries do. Shortcut tests work inside the isolated desktop and
 * programs folders, and a table of hostile names checks that nothing outside those folders is
 * removed, even through symbolic links. ReadDeviceCatalog is checked to refresh its records only
 * when given an environment.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

#include "app/core/DeviceCatalog.h"
#include "app/core/InstallState.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Field order is install location, uninstall string, display version.
UninstallEntry Entry(const QString& location, const QString& uninstall, const QString& version) {
  return {location, uninstall, version};
}

class InstallStateTest : public IsolatedTest {
 protected:
  // Both shortcut folders are created first so removal has real folders to work in; entries added
  // later in a test are still seen through m_env2, as the second test relies on.
  void SetUp() override {
    m_desktop = platform::CommonDesktopFolder();
    m_programs = platform::CommonProgramsFolder();
    QDir().mkpath(m_desktop);
    QDir().mkpath(m_programs);
    m_entries.Add("WenloMouse", Entry("/opt/wenlo/", "/opt/wenlo/uninstall.exe /S", "1.2"));
    m_env2 = InstallEnvironment::ForMachine(m_entries);
  }

  // Names the key in lower case while SetUp adds it in mixed case, so every lookup through this
  // helper also checks that key names are compared without case.
  DEVICE_INFO Installed(const QString& desktopLink = {}, const QString& startMenu = {}) {
    DEVICE_INFO d{};
    SetDeviceText(d.szRegKey, u"wenlomouse");
    SetDeviceText(d.szDesktopLink, desktopLink);
    SetDeviceText(d.szStartMenuFolder, startMenu);
    return d;
  }

  // A failed write marks the test failed without stopping it; the path is returned for later
  // checks.
  QString Make(const QString& path) {
    EXPECT_TRUE(WriteTestFile(path, "x"));
    return path;
  }

  QString m_desktop;
  QString m_programs;
  UninstallSnapshot m_entries;
  // Removes shortcuts on refresh; one test copies it and turns that off.
  InstallEnvironment m_env2;
};

TEST_F(InstallStateTest, CopiesTheUninstallValuesOfTheNamedKey) {
  DEVICE_INFO d = Installed();
  RefreshInstallState(d, m_env2);
  EXPECT_EQ(d.bInstalled, 1);
  EXPECT_EQ(DeviceTextOf(d.szInstallLocation), "/opt/wenlo/");
  EXPECT_EQ(DeviceTextOf(d.szUninstallString), "/opt/wenlo/uninstall.exe /S");
  EXPECT_EQ(DeviceTextOf(d.szDisplayVersion), "1.2");
}

TEST_F(InstallStateTest, LeavesFieldsAsTheyWereForMissingKeysLongValuesAndEmptyNames) {
  // An entry under the empty name exists, yet a record with an empty szRegKey is treated as not
  // installed and left untouched.
  m_entries.Add("", Entry("/empty", "", ""));
  // 127 characters are copied but 128 are not, so a too-long value is skipped field by field
  // rather than cut short, and the other fields still copy.
  m_entries.Add("Long", Entry(QString(127, 'a'), QString(128, 'b'), "9"));
  // Only the display version is set; absent values leave their fields as they were.
  UninstallEntry partial;
  partial.displayVersion = "3.0";
  m_entries.Add("Partial", partial);

  DEVICE_INFO d{};
  SetDeviceText(d.szInstallLocation, u"before");
  SetDeviceText(d.szUninstallString, u"before");
  RefreshInstallState(d, m_env2);  // empty key name, even though such a key exists
  EXPECT_EQ(d.bInstalled, 0);
  EXPECT_EQ(DeviceTextOf(d.szInstallLocation), "before");

  SetDeviceText(d.szRegKey, u"NotThere");
  // Set beforehand to show that a missing key clears bInstalled rather than leaving it.
  d.bInstalled = 1;
  RefreshInstallState(d, m_env2);
  EXPECT_EQ(d.bInstalled, 0);
  EXPECT_EQ(DeviceTextOf(d.szInstallLocation), "before");

  SetDeviceText(d.szRegKey, u"Long");
  RefreshInstallState(d, m_env2);
  EXPECT_EQ(d.bInstalled, 1);
  EXPECT_EQ(DeviceTextOf(d.szInstallLocation), QString(127, 'a'));
  EXPECT_EQ(DeviceTextOf(d.szUninstallString), "before");

  SetDeviceText(d.szRegKey, u"Partial");
  RefreshInstallState(d, m_env2);
  EXPECT_EQ(DeviceTextOf(d.szInstallLocation), QString(127, 'a'));
  EXPECT_EQ(DeviceTextOf(d.szDisplayVersion), "3.0");
}

TEST_F(InstallStateTest, RemovesTheSoftwaresOwnShortcutsAtEveryRefresh) {
  DEVICE_INFO d = Installed("Wenlo.lnk", "Vendor\\Tool");
  // Two rounds show the removal happens at every refresh, not only the first.
  for (int round = 0; round < 2; ++round) {
    Make(m_desktop + "Wenlo.lnk");
    // The .desktop file with the same base name as the ".lnk" name is removed too.
    Make(m_desktop + "Wenlo.desktop");
    Make(m_programs + "Vendor/Tool/Tool.desktop");
    // The nested folder goes, and so does Vendor once it is empty, but the programs folder itself
    // stays.
    Make(m_programs + "Vendor/Tool/sub/Help.desktop");
    RefreshInstallState(d, m_env2);
    EXPECT_FALSE(QFileInfo::exists(m_desktop + "Wenlo.lnk"));
    EXPECT_FALSE(QFileInfo::exists(m_desktop + "Wenlo.desktop"));
    EXPECT_FALSE(QFileInfo::exists(m_programs + "Vendor"));
    EXPECT_TRUE(QFileInfo(m_programs).isDir());
  }

  // A parent that holds something else stays.
  Make(m_programs + "Vendor/Tool/Tool.desktop");
  Make(m_programs + "Vendor/Other.desktop");
  RefreshInstallState(d, m_env2);
  // Only the named folder goes when its parent still holds other files.
  EXPECT_FALSE(QFileInfo::exists(m_programs + "Vendor/Tool"));
  EXPECT_TRUE(QFileInfo::exists(m_programs + "Vendor/Other.desktop"));
}

TEST_F(InstallStateTest, RemovesWhatIsLeftWhenPartsAreAlreadyGone) {
  // Each step: what is on disk before, the row's names, what must be gone and what must
  // stay afterwards.
  const struct {
    std::vector<const char*> files;
    const char* desktopLink;
    const char* startMenu;
    std::vector<const char*> gone;
    std::vector<const char*> kept;
  } steps[] = {
      // Only the desktop entry that stands in for the ".lnk" name is there.
      {{"desk/Wenlo.desktop"}, "Wenlo.lnk", "", {"desk/Wenlo.desktop"}, {}},
      // The folder is gone, its empty parent is still there.
      {{"menu/Vendor/"}, "", "Vendor\\Tool", {"menu/Vendor"}, {"menu/"}},
      // Two rows share a parent: it goes with the last of them.
      {{"menu/Vendor/A/a.desktop", "menu/Vendor/B/b.desktop"},
       "",
       "Vendor\\A",
       {"menu/Vendor/A"},
       {"menu/Vendor/B/b.desktop"}},
      {{}, "", "Vendor\\B", {"menu/Vendor"}, {"menu/"}},
      // The same folder named by a second row: nothing is left to remove.
      {{}, "", "Vendor\\B", {"menu/Vendor"}, {"menu/"}},
      // A parent that holds something else stays.
      {{"menu/Vendor/Other.desktop"}, "", "Vendor\\Tool", {}, {"menu/Vendor/Other.desktop"}},
  };
  // Names starting "desk/" map to the desktop folder and all others to the programs folder; both
  // prefixes are five characters long, hence mid(5).
  const auto full = [this](const char* name) {
    const QString text = QString::fromLatin1(name);
    return text.startsWith("desk/") ? m_desktop + text.mid(5) : m_programs + text.mid(5);
  };
  int index = 0;
  for (const auto& step : steps) {
    // Steps share the same folders, so later steps depend on what earlier ones left behind.
    SCOPED_TRACE(index++);
    for (const char* file : step.files) {
      const QString path = full(file);
      // A trailing slash marks a folder to create rather than a file.
      if (path.endsWith('/')) {
        ASSERT_TRUE(QDir().mkpath(path));
      } else {
        Make(path);
      }
    }
    DEVICE_INFO d = Installed(QString::fromLatin1(step.desktopLink), QString::fromLatin1(step.startMenu));
    RefreshInstallState(d, m_env2);
    for (const char* name : step.gone) {
      EXPECT_FALSE(QFileInfo::exists(full(name))) << name;
    }
    for (const char* name : step.kept) {
      EXPECT_TRUE(QFileInfo::exists(full(name))) << name;
    }
  }

  // A link whose target is missing is still something to remove.
  ASSERT_TRUE(QFile::link(m_desktop + "missing-target", m_desktop + "Dangling.desktop"));
  DEVICE_INFO d = Installed("Dangling.desktop");
  RefreshInstallState(d, m_env2);
  // isSymLink is checked because exists follows the link and would be false for a dangling link
  // either way.
  EXPECT_FALSE(QFileInfo(m_desktop + "Dangling.desktop").isSymLink());
}

TEST_F(InstallStateTest, LeavesShortcutsAloneWhenNotInstalledOrOnlyLooking) {
  const QString link = Make(m_desktop + "Wenlo.desktop");
  DEVICE_INFO d = Installed("Wenlo.desktop");
  SetDeviceText(d.szRegKey, u"NotThere");
  // The key is missing, so the record is not installed and nothing is deleted.
  RefreshInstallState(d, m_env2);
  EXPECT_TRUE(QFileInfo::exists(link));

  d = Installed("Wenlo.desktop");
  InstallEnvironment looking = m_env2;
  // With removeShortcuts off, the refresh still sets bInstalled but deletes nothing.
  looking.removeShortcuts = false;
  RefreshInstallState(d, looking);
  EXPECT_EQ(d.bInstalled, 1);
  EXPECT_TRUE(QFileInfo::exists(link));
}

TEST_F(InstallStateTest, HostileShortcutNamesRemoveNothingOutsideTheirFolders) {
  const QString home = QDir::homePath() + "/";
  const QString victim = Make(home + "victim.txt");
  const QString victimFolder = Make(home + "docs/keep.txt");
  const QString deskVictim = Make(m_desktop + "keep.desktop");
  const QString menuVictim = Make(m_programs + "keep.desktop");
  ASSERT_TRUE(QFile::link(home + "docs", m_programs + "LinkedAway"));
  // Both links sit inside a shortcut folder but point outside it, to check that removal does not
  // follow them.
  ASSERT_TRUE(QFile::link(home, m_desktop + "LinkedHome"));

  const struct {
    const char* desktopLink;
    const char* startMenu;
  } rows[] = {
      {"../../victim.txt", "../../docs"},
      {"", ".."},
      {"", "."},
      {"", "/"},
      {"", "\\"},
      {"", "a/../.."},
      {"LinkedHome/victim.txt", "LinkedAway/keep.txt"},
      {"", "LinkedAway/../.."},
  };
  // Each row is followed by absolute names that point straight at the victims; after every pair
  // all four victims and the programs folder must still exist.
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.desktopLink) + " | " + row.startMenu);
    DEVICE_INFO d = Installed(QString::fromLatin1(row.desktopLink), QString::fromLatin1(row.startMenu));
    RefreshInstallState(d, m_env2);
    d = Installed(victim, home + "docs");  // absolute names
    RefreshInstallState(d, m_env2);
    EXPECT_TRUE(QFileInfo::exists(victim));
    EXPECT_TRUE(QFileInfo::exists(victimFolder));
    EXPECT_TRUE(QFileInfo::exists(deskVictim));
    EXPECT_TRUE(QFileInfo::exists(menuVictim));
    EXPECT_TRUE(QFileInfo(m_programs).isDir());
  }
  // The link itself may go (it is inside the menu folder); what it points to stays.
  DEVICE_INFO d = Installed({}, "LinkedAway");
  RefreshInstallState(d, m_env2);
  EXPECT_FALSE(QFileInfo(m_programs + "LinkedAway").isSymLink());
  EXPECT_TRUE(QFileInfo::exists(victimFolder));
}

TEST_F(InstallStateTest, TheCatalogReaderRefreshesEveryAcceptedRecordOnlyWhenAsked) {
  const QString catalog = m_env.Path("DeviceInfoList.csv");
  ASSERT_TRUE(WriteTestFile(catalog, "Mouse,2516,27,0,Mouse,WenloMouse,1.3,,,,,,,,,,,Wenlo.desktop\r\n"));
  const QString link = Make(m_desktop + "Wenlo.desktop");

  DeviceList looked;
  // Without an environment the record is read but not refreshed, so it shows not installed and the
  // link survives.
  ReadDeviceCatalog(catalog, &looked);
  ASSERT_EQ(looked.size(), 1u);
  EXPECT_EQ(looked[0]->bInstalled, 0);
  EXPECT_TRUE(QFileInfo::exists(link));

  DeviceList read;
  // With an environment the reader refreshes the accepted record, which also deletes the link it
  // names.
  ReadDeviceCatalog(catalog, &read, &m_env2);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->bInstalled, 1);
  // After the refresh the display version is the uninstall entry's 1.2.
  EXPECT_EQ(DeviceTextOf(read[0]->szDisplayVersion), "1.2");
  EXPECT_FALSE(QFileInfo::exists(link));
}

TEST_F(InstallStateTest, ReadsTheRegistryStore) {
  platform::RegistryStore store;
  // kUninstallKey is held as UTF-16; the product key sits directly beneath it.
  const QString key = QString::fromUtf16(kUninstallKey) + "\\WenloKeys";
  ASSERT_TRUE(store.SetString(platform::RegRoot::LocalMachine, key, "InstallLocation", "/opt/keys/").Ok());
  ASSERT_TRUE(store.SetString(platform::RegRoot::LocalMachine, key, "DisplayVersion", "2.1").Ok());
  // UninstallString is stored as a DWORD, not a string, so it is not copied and the field keeps
  // "kept".
  ASSERT_TRUE(store.SetDword(platform::RegRoot::LocalMachine, key, "UninstallString", 7).Ok());

  DEVICE_INFO d{};
  SetDeviceText(d.szRegKey, u"wenlokeys");
  SetDeviceText(d.szUninstallString, u"kept");
  // Without an environment argument the refresh reads the store filled above.
  RefreshInstallState(d);
  EXPECT_EQ(d.bInstalled, 1);
  EXPECT_EQ(DeviceTextOf(d.szInstallLocation), "/opt/keys/");
  EXPECT_EQ(DeviceTextOf(d.szDisplayVersion), "2.1");
  EXPECT_EQ(DeviceTextOf(d.szUninstallString), "kept");

  const UninstallSnapshot snapshot = UninstallSnapshot::Load(store);
  // The count includes the uninstall key itself as well as each key beneath it.
  EXPECT_EQ(snapshot.Size(), 2);  // the uninstall key and WenloKeys
  DEVICE_INFO fromSnapshot{};
  // An upper-case name finds the same entry.
  SetDeviceText(fromSnapshot.szRegKey, u"WENLOKEYS");
  SetDeviceText(fromSnapshot.szUninstallString, u"kept");
  RefreshInstallState(fromSnapshot, InstallEnvironment::ForMachine(snapshot));
  EXPECT_EQ(fromSnapshot.bInstalled, 1);
  EXPECT_EQ(DeviceTextOf(fromSnapshot.szUninstallString), "kept");
  EXPECT_EQ(DeviceTextOf(fromSnapshot.szInstallLocation), "/opt/keys/");
  EXPECT_EQ(DeviceTextOf(fromSnapshot.szDisplayVersion), "2.1");
}

TEST_F(InstallStateTest, SnapshotAnswersAsTheLiveStoreDoes) {
  platform::RegistryStore store;
  platform::RegResult result;
  // An empty store loads as an empty snapshot with a successful result, not an error.
  EXPECT_EQ(UninstallSnapshot::Load(store, &result).Size(), 0);  // nothing installed yet
  EXPECT_TRUE(result.Ok());

  const QString uninstall = QString::fromUtf16(kUninstallKey);
  platform::RegBatch batch;
  // Thirty products fill the snapshot; then Product7's version is overwritten by a DWORD, and a
  // nested key and a key without values are added.
  for (int i = 0; i < 30; ++i) {
    const QString key = uninstall + "\\Product" + QString::number(i);
    batch.SetString(key, "InstallLocation", "/opt/p" + QString::number(i) + "/");
    batch.SetString(key, "UninstallString", "/opt/p" + QString::number(i) + "/uninstall");
    batch.SetString(key, "DisplayVersion", "1." + QString::number(i));
  }
  batch.SetDword(uninstall + "\\Product7", "DisplayVersion", 7);
  batch.SetString(uninstall + "\\Product3\\Nested", "DisplayVersion", "9");
  batch.CreateKey(uninstall + "\\Bare");
  ASSERT_TRUE(store.Apply(platform::RegRoot::LocalMachine, batch).Ok());

  const UninstallSnapshot snapshot = UninstallSnapshot::Load(store, &result);
  ASSERT_TRUE(result.Ok());
  EXPECT_EQ(snapshot.Size(), 33);  // the uninstall key, 30 products, Nested and Bare
  const RegistryUninstallEntries live(store);
  // The names cover other case, a nested key by its own name and by its relative path, extra
  // backslashes, a bare key, a missing key, an empty name and a lone backslash; snapshot and live
  // store must agree on the found flag and on every value.
  for (const char* name : {"Product0", "PRODUCT29", "product7", "Product3", "Nested", "product3\\NESTED",
                           "\\Product0\\\\", "Bare", "Missing", "", "\\"}) {
    SCOPED_TRACE(name);
    UninstallEntry fromSnapshot;
    UninstallEntry fromStore;
    ASSERT_EQ(snapshot.Find(name, &fromSnapshot), live.Find(name, &fromStore));
    EXPECT_EQ(fromSnapshot.installLocation, fromStore.installLocation);
    EXPECT_EQ(fromSnapshot.uninstallString, fromStore.uninstallString);
    EXPECT_EQ(fromSnapshot.displayVersion, fromStore.displayVersion);
  }
  UninstallEntry entry;
  ASSERT_TRUE(snapshot.Find("product29", &entry));
  EXPECT_EQ(entry.displayVersion, "1.29");
  ASSERT_TRUE(snapshot.Find("Product7", &entry));
  // A DWORD value reads as absent, not as a number turned into text.
  EXPECT_FALSE(entry.displayVersion.has_value());

  // A damaged store gives no entries and says so; it is not touched.
  const QString file = store.StoreFile(platform::RegRoot::LocalMachine);
  // Overwrites the store file with text cut off partway through an object.
  ASSERT_TRUE(WriteTestFile(file, "{\"format\": "));
  EXPECT_EQ(UninstallSnapshot::Load(store, &result).Size(), 0);
  EXPECT_EQ(result.status, platform::RegStatus::Damaged);
  EXPECT_TRUE(result.message.contains(file));
  EXPECT_EQ(ReadTestFile(file), "{\"format\": ");
}

}  // namespace
