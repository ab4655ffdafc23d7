/*
 * Installs the product into a sandbox, runs Removal on it and compares the sandbox's listing and
 * the local-machine store file with snapshots taken before the installation. Other tests damage
 * the installation first (links, missing or read-only files, a hostile list, a killed run) and
 * check what stays and that a second run finishes. A child process, started by the kill test,
 * stops itself half-way through a removal so the parent can kill it. The last tests cover
 * RemoveEmptyUserMachineFolders, platform::RemoveConfined and UninstallListPathFor directly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>

#include <csignal>
#include <cstdio>

#include "common/IniFile.h"
#include "common/ProductNames.h"
#include "common/SetupLog.h"
#include "common/UninstallList.h"
#include "common/platform/ConfinedTree.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "common/platform/bus/BusWindow.h"
#include "common/platform/bus/WindowDirectory.h"
#include "setup/core/Installation.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/InstallSandbox.h"
#include "tests/support/QtPrinters.h"
#include "uninstall/core/Removal.h"
#include "uninstall/core/UserMachineFolders.h"

namespace {

using platform::RegRoot;

// Where the tests expect the installer to put the uninstaller; its list is this path plus ".dat".
QString Uninstaller() { return platform::SystemFolder() + "uninsTarvik Wenlo"; }

// Aggregate order of RemovalSettings: uninstaller path, the 3000 ms longest wait, then the debug
// flag. An empty handler is the default.
RemovalResult RunRemoval(platform::RegistryStore& store, const Removal::RemovedHandler& handler = {},
                         bool debug = false) {
  Removal removal({Uninstaller(), 3000, debug}, store);
  removal.SetRemovedHandler(handler);
  return removal.Run();
}

QString SetupLogFile() { return platform::DesktopFolder() + kSetupLogFileName; }

// The setup log's text (UTF-16LE after its byte order mark).
QString SetupLogText() {
  // mid(2) drops the two-byte byte order mark before decoding.
  return QStringDecoder(QStringDecoder::Utf16LE)(ReadTestFile(SetupLogFile()).mid(2));
}

// Appends FILES to section "File" and FOLDERS to section "Path" of the list at PATH.
void AddRecords(const QString& path, const QStringList& files, const QStringList& folders) {
  CIniFile list(path);
  for (const auto& [section, entries] :
       {std::pair{QString("File"), files}, std::pair{QString("Path"), folders}}) {
    // Numbering continues after the installer's own entries: with NUM=12, new entries take keys
    // 12, 13, … and NUM is rewritten at the end, so the removal reads the appended entries too.
    int count = list.ReadInt(section, "NUM", 0);
    for (const QString& entry : entries) {
      // ASSERT_TRUE in a void function returns at the first failed write, leaving NUM unchanged
      // for that section.
      ASSERT_TRUE(list.WriteString(section, QString::number(count++), entry));
    }
    ASSERT_TRUE(list.WriteString(section, "NUM", QString::number(count)));
  }
}

// LISTING without the entries below any of PLACES (paths below the sandbox's root).
QMap<QString, QString> Without(QMap<QString, QString> listing, const QStringList& places) {
  listing.removeIf([&](const auto& entry) {
    return std::any_of(places.begin(), places.end(), [&](const QString& place) {
      // The '/' check keeps "/a/b" from also hiding "/a/bc".
      return entry.key() == place || entry.key().startsWith(place + '/');
    });
  });
  return listing;
}

// Removes the installation of the sandbox this child inherited, reports on standard
// output when half of the recorded files are gone and then waits to be killed.
TARVIK_TEST_CHILD(RemovalKilledHalfWay) {
  // The parent passes half of the recorded file count.
  const int half = args.value(0).toInt();
  platform::RegistryStore store;
  int removed = 0;
  RunRemoval(store, [&](const QString&) {
    if (++removed == half) {
      std::fputs("half\n", stdout);
      // The flush is needed: standard output to a pipe is buffered, and the parent waits for this
      // line before it kills the child.
      std::fflush(stdout);
      for (;;) {
        // Blocks inside the removal's callback, so the run never gets past half of its files; only
        // the parent's SIGKILL ends the child.
        pause();
      }
    }
  });
  return 1;  // not reached: the parent kills the child half-way
}

class RemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests that add bulk files take this snapshot again after adding them, since those files
    // belong to the state before the installation.
    m_before = m_sandbox.Listing();
    // Kept as raw bytes: ExpectAsBefore demands the store file be identical byte for byte.
    m_registryBefore = ReadTestFile(m_store.StoreFile(RegRoot::LocalMachine));
  }

  void Install() {
    Installation installation({m_sandbox.InstallerFolder(), "Lang/EN/", DefaultDestination(), false},
                              m_store);
    // Both phases run in this order; any failure stops the test before a removal is tried.
    installation.RunPhase1();
    installation.RunPhase2();
    ASSERT_TRUE(installation.Failures().isEmpty()) << installation.Failures().join('\n').toStdString();
    // The records are read once after the installation, so tests can count and check recorded
    // files after the removal has deleted the list.
    m_records = UninstallList::Read(installation.UninstallListPath());
  }

  // The machine holds exactly what it held before the installation.
  void ExpectAsBefore() {
    const QMap<QString, QString> after = m_sandbox.Listing();
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
      // "absent" makes any entry that is new after the removal fail, and a changed value fails as
      // well.
      EXPECT_EQ(m_before.value(it.key(), "absent"), it.value()) << "left: " << it.key().toStdString();
    }
    // The second pass catches what the removal deleted that was there before the installation.
    for (auto it = m_before.cbegin(); it != m_before.cend(); ++it) {
      EXPECT_TRUE(after.contains(it.key())) << "lost: " << it.key().toStdString();
    }
    EXPECT_EQ(ReadTestFile(m_store.StoreFile(RegRoot::LocalMachine)), m_registryBefore);
  }

  InstallSandbox m_sandbox;
  platform::RegistryStore m_store;
  QMap<QString, QString> m_before;
  QByteArray m_registryBefore;
  UninstallList::Records m_records;
  // Ends in '/' so that file names can be appended directly.
  QString m_destination = DefaultDestination() + '/';
};

TEST_F(RemovalTest, LeavesTheMachineAsItWasBeforeTheInstallationAndASecondRunChangesNothing) {
  m_sandbox.AddBulkFiles(40, 4, 100);
  // The bulk files now count as part of the machine's state before the installation.
  m_before = m_sandbox.Listing();
  Install();
  // What the main program adds while it runs: its data folder and an autostart value.
  ASSERT_TRUE(WriteTestFile(platform::AppDataFolder() + "TarvikWenlo/Mouse/picture.png", "png"));
  ASSERT_TRUE(
      m_store.SetString(RegRoot::LocalMachine, kRunKey, "Tarvik Wenlo", m_destination + "Tarvik Wenlo").Ok());
  ASSERT_TRUE(m_store.SetString(RegRoot::LocalMachine, kRunKey, "Other", "/opt/other").Ok());
  ASSERT_TRUE(m_store.DeleteValue(RegRoot::LocalMachine, kRunKey, "Other").Ok());

  const RemovalResult result = RunRemoval(m_store);
  EXPECT_TRUE(result.ran);
  // A language file that replaced a common file was recorded twice and goes once.
  EXPECT_EQ(result.filesRemoved, QSet<QString>(m_records.files.begin(), m_records.files.end()).size());
  EXPECT_TRUE(result.remainingFiles.isEmpty());
  EXPECT_TRUE(result.removedItself);
  ExpectAsBefore();

  // The second run still reports ran (the product's key is opened or created again) but finds
  // nothing to remove.
  const RemovalResult second = RunRemoval(m_store);
  EXPECT_TRUE(second.ran);
  EXPECT_EQ(second.filesRemoved, 0);
  ExpectAsBefore();
}

TEST_F(RemovalTest, ReadOnlyFilesGoMissingOnesAreSkippedAndLinksAreRemovedNotFollowed) {
  Install();
  const QString outside = m_sandbox.Environment().Path("outside/");
  ASSERT_TRUE(WriteTestFile(outside + "victim.txt", "keep"));
  ASSERT_TRUE(WriteTestFile(outside + "folder/keep.txt", "keep"));
  // Read-only for owner and group: the file must still go.
  ASSERT_TRUE(QFile::setPermissions(m_destination + "readme.txt", QFile::ReadOwner | QFile::ReadGroup));
  ASSERT_TRUE(QFile::remove(m_destination + "glimmet"));
  ASSERT_TRUE(QFile::remove(m_destination + "Skins.xml"));
  // The recorded file is replaced by a link to a file outside; the link is expected to go and its
  // target to stay.
  ASSERT_TRUE(QFile::link(outside + "victim.txt", m_destination + "Skins.xml"));
  ASSERT_TRUE(QDir(m_destination + "Lang/French").removeRecursively());
  // A recorded folder becomes a link to an outside folder; the removal must stop at it and leave
  // its contents alone.
  ASSERT_TRUE(QFile::link(outside + "folder", m_destination + "Lang/French"));
  const QMap<QString, QString> outsideBefore = m_sandbox.Listing();

  const RemovalResult result = RunRemoval(m_store);
  EXPECT_TRUE(result.remainingFiles.isEmpty()) << result.remainingFiles.join('\n').toStdString();
  EXPECT_EQ(ReadTestFile(outside + "victim.txt"), "keep");
  EXPECT_EQ(ReadTestFile(outside + "folder/keep.txt"), "keep");
  const QMap<QString, QString> after = m_sandbox.Listing();
  // Listing keys are paths below the sandbox root, so the outside folder appears as "/outside/…".
  for (const QString& path : {QString("/outside/victim.txt"), QString("/outside/folder/keep.txt")}) {
    EXPECT_EQ(after.value(path), outsideBefore.value(path));
  }
  // The whole destination is gone, the planted links included.
  EXPECT_FALSE(QFileInfo::exists(m_destination));
  EXPECT_TRUE(result.removedItself);
}

TEST_F(RemovalTest, WhatTheUserAddedStaysAndSoDoesASharedParentFolder) {
  Install();
  ASSERT_TRUE(WriteTestFile(m_destination + "Skins/my notes.txt", "mine"));
  // A sibling product below the same "Tarvik" parent, which therefore must stay.
  const QString neighbour = platform::ProgramFilesFolder() + "Tarvik/Other Product/";
  ASSERT_TRUE(WriteTestFile(neighbour + "other", "other"));

  const RemovalResult result = RunRemoval(m_store);
  EXPECT_TRUE(result.remainingFiles.isEmpty());
  EXPECT_EQ(ReadTestFile(m_destination + "Skins/my notes.txt"), "mine");
  // The user's file keeps Skins, but a recorded folder next to it still goes.
  EXPECT_FALSE(QFileInfo::exists(m_destination + "Skins/1366x768"));
  EXPECT_FALSE(QFileInfo::exists(m_destination + "Lang"));
  EXPECT_EQ(ReadTestFile(neighbour + "other"), "other");
  EXPECT_FALSE(QFileInfo::exists(platform::CommonProgramsFolder() + "Tarvik"));
  // The empty-folder chain stops at the platform's own program-files folder.
  EXPECT_TRUE(QFileInfo(platform::ProgramFilesFolder()).isDir());
  EXPECT_FALSE(m_store.KeyExists(RegRoot::LocalMachine, kProductUninstallKey).Ok());
}

TEST_F(RemovalTest, ARemovalKilledHalfWayFinishesWhenStartedAgain) {
  m_sandbox.AddBulkFiles(60, 3, 100);
  m_before = m_sandbox.Listing();
  Install();
  // Half of all records, duplicates included.
  const int half = int(m_records.files.size() / 2);
  const QStringList command = ChildCommandLine("RemovalKilledHalfWay", {QString::number(half)});
  QProcess child;
  child.start(command.first(), command.mid(1));
  ASSERT_TRUE(child.waitForStarted());
  QByteArray output;
  // Reads until the child reports, or until a minute passes with no new output.
  while (!output.contains("half\n") && child.waitForReadyRead(60000)) {
    output += child.readAllStandardOutput();
  }
  ASSERT_TRUE(output.contains("half\n")) << output.toStdString();
  // QProcess::kill sends SIGKILL on Unix, so nothing of the removal runs after this point.
  child.kill();  // SIGKILL
  ASSERT_TRUE(child.waitForFinished());
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

  int left = 0;
  // A path recorded twice is counted twice; only a count above zero matters.
  for (const QString& path : m_records.files) {
    left += QFileInfo::exists(path) ? 1 : 0;
  }
  EXPECT_GT(left, 0);  // really cut off half-way
  // The key is still there because deleting it comes after the files in the removal's order.
  EXPECT_TRUE(m_store.KeyExists(RegRoot::LocalMachine, kProductUninstallKey).Ok());

  const RemovalResult again = RunRemoval(m_store);
  EXPECT_TRUE(again.remainingFiles.isEmpty());
  EXPECT_TRUE(again.removedItself);
  ExpectAsBefore();
}

TEST_F(RemovalTest, WaitsForTheProductsWindowsToCloseAndNoLonger) {
  Install();
  // This window deletes itself once asked to close, so it is expected to be gone when Run returns.
  auto* main = new platform::BusWindow("Tarvik Wenlo");
  QObject::connect(main, &platform::BusWindow::closeRequested, main, &QObject::deleteLater);
  // The tray window ignores the request: the removal goes on after the longest wait.
  platform::BusWindow tray("Tarvik Wenlo Glimmet");
  // A wait of 50 ms keeps the test short while the tray window ignores the request.
  Removal removal({Uninstaller(), 50}, m_store);
  const RemovalResult result = removal.Run();
  EXPECT_TRUE(result.ran);
  EXPECT_FALSE(platform::WindowExists("Tarvik Wenlo"));
  EXPECT_TRUE(platform::WindowExists("Tarvik Wenlo Glimmet"));
  EXPECT_FALSE(QFileInfo::exists(m_destination));
}

TEST_F(RemovalTest, ADamagedRegistryStopsBeforeAnythingIsRemovedAndKeepsTheUninstaller) {
  Install();
  const QString storeFile = m_store.StoreFile(RegRoot::LocalMachine);
  // Unparsable store text: reading the product's key must fail before anything is removed.
  ASSERT_TRUE(WriteTestFile(storeFile, "{ not json"));
  ASSERT_TRUE(QFileInfo::exists(Uninstaller()));
  const QMap<QString, QString> installed = m_sandbox.Listing();
  // Debug mode, so the reason appears in the setup log.
  const RemovalResult result = RunRemoval(m_store, {}, true);
  EXPECT_FALSE(result.ran);
  EXPECT_FALSE(result.Complete());
  EXPECT_FALSE(result.removedItself);
  EXPECT_TRUE(SetupLogText().contains("Not removed:")) << SetupLogText().toStdString();
  // The log is the only file the run adds; it goes before the listing is compared with the
  // installed state.
  ASSERT_TRUE(QFile::remove(SetupLogFile()));
  EXPECT_EQ(m_sandbox.Listing(), installed);
}

// What the list names and the removal could not take stays, and with it the uninstaller,
// its list and the product's key, which names the install location: a second run,
// once the cause is gone, finishes.
TEST_F(RemovalTest, ARecordedFileThatStaysKeepsTheUninstallerAndTheKeyForASecondRun) {
  Install();
  // A folder of the user's where the installer wrote a file is not removed in its place.
  ASSERT_TRUE(QFile::remove(m_destination + "readme.txt"));
  // The recorded file's path is now a folder holding a file of the user's; removing it as a file
  // leaves it in place.
  ASSERT_TRUE(WriteTestFile(m_destination + "readme.txt/mine.txt", "mine"));

  const RemovalResult first = RunRemoval(m_store, {}, true);
  EXPECT_TRUE(first.ran);
  EXPECT_FALSE(first.Complete());
  // Exactly one remaining entry: every other recorded file went.
  EXPECT_EQ(first.remainingFiles, QStringList{m_destination + "readme.txt"});
  EXPECT_FALSE(first.removedItself);
  EXPECT_TRUE(QFileInfo::exists(Uninstaller()));
  EXPECT_TRUE(QFileInfo::exists(UninstallListPathFor(Uninstaller())));
  EXPECT_TRUE(m_store.KeyExists(RegRoot::LocalMachine, kProductUninstallKey).Ok());
  EXPECT_EQ(ReadTestFile(m_destination + "readme.txt/mine.txt"), "mine");
  EXPECT_TRUE(SetupLogText().contains("Left:" + m_destination + "readme.txt"))
      << SetupLogText().toStdString();
  ASSERT_TRUE(QFile::remove(SetupLogFile()));

  // With the cause gone, the second run must finish and remove the uninstaller too.
  ASSERT_TRUE(QDir(m_destination + "readme.txt").removeRecursively());
  const RemovalResult second = RunRemoval(m_store);
  EXPECT_TRUE(second.Complete());
  EXPECT_TRUE(second.removedItself);
  ExpectAsBefore();
}

// The uninstall list is outside text: whatever it names outside the install location,
// through a link, with "..", or relative, stays as it was, byte for byte.
TEST_F(RemovalTest, AHostileListChangesNothingOutsideTheInstallLocation) {
  Install();
  const QString home = QDir::homePath() + '/';
  const QString neighbour = platform::ProgramFilesFolder() + "Tarvik/Tarvik Wenlo Extra/";
  ASSERT_TRUE(WriteTestFile(home + "notes.txt", "notes"));
  ASSERT_TRUE(WriteTestFile(home + "Documents/Strings.xml", "my strings"));
  ASSERT_TRUE(WriteTestFile(home + "Documents/readme.txt", "my readme"));
  ASSERT_TRUE(QDir().mkpath(home + "Documents/Empty"));
  ASSERT_TRUE(QDir().mkpath(home + "Empty"));
  ASSERT_TRUE(WriteTestFile(home + "Desktop/Tarvik Wenlo.desktop", "the user's own launcher"));
  ASSERT_TRUE(WriteTestFile(neighbour + "readme.txt", "another product"));
  // A link planted in the install folder where a recorded folder was, to a folder of
  // the user's that holds files of the recorded names (Lang/French/Strings.xml, ...).
  ASSERT_TRUE(QDir(m_destination + "Lang/French").removeRecursively());
  // The link sits inside the destination, where a recorded folder's files would be reached through
  // it.
  ASSERT_TRUE(QFile::link(home + "Documents", m_destination + "Lang/French"));
  const QString registry = m_store.StoreFile(RegRoot::LocalMachine);
  // Each entry must be refused for its own reason: outside, a shortcut name in the wrong place,
  // "..", relative, or the store file itself.
  const QStringList hostileFiles{
      home + "notes.txt",
      home + "Desktop/Tarvik Wenlo.desktop",  // a shortcut's name, but not where the installer writes it
      neighbour + "readme.txt",
      m_destination + "../Tarvik Wenlo Extra/readme.txt",
      m_destination + "Skins/../../../../../home/Documents/readme.txt",
      "notes.txt",  // relative: the current folder is the home
      registry,
  };
  const QStringList hostileFolders{home + "Empty/", home + "Documents/Empty/",
                                   m_destination + "Lang/French/Empty/",
                                   m_destination + "../Tarvik Wenlo Extra/"};
  // Appended to the real list, so the removal reads these entries after the installer's.
  AddRecords(UninstallListPathFor(Uninstaller()), hostileFiles, hostileFolders);
  const QString current = QDir::currentPath();
  // With the home as current folder, the relative "notes.txt" would resolve to the user's file if
  // it were followed.
  ASSERT_TRUE(QDir::setCurrent(home));

  const QString root = m_sandbox.Environment().Root();
  // cleanPath removes "/" at the end and "..", so these keys match the listing's form.
  const auto below = [&](const QString& path) { return QDir::cleanPath(path).mid(root.size()); };
  // What the removal may change: the install location, the shortcuts, the uninstaller
  // with its list, the registry store (where the product's key stays) and the log.
  const QStringList productPlaces{below(m_destination),
                                  below(platform::CommonProgramsFolder() + kStartMenuFolder),
                                  below(platform::CommonProgramsFolder() + "Tarvik"),
                                  below(platform::CommonDesktopFolder() + "Tarvik Wenlo.desktop"),
                                  below(Uninstaller()),
                                  below(UninstallListPathFor(Uninstaller())),
                                  below(registry),
                                  below(SetupLogFile())};
  // Everything outside the product's places must be identical after the run.
  const QMap<QString, QString> before = Without(m_sandbox.Listing(), productPlaces);

  const RemovalResult result = RunRemoval(m_store, {}, true);
  // Restored before any check, so that a failure does not leave the process in the home.
  QDir::setCurrent(current);
  EXPECT_EQ(Without(m_sandbox.Listing(), productPlaces), before);
  EXPECT_EQ(ReadTestFile(home + "Documents/Strings.xml"), "my strings");
  EXPECT_EQ(ReadTestFile(home + "notes.txt"), "notes");
  EXPECT_TRUE(QFileInfo::exists(registry));

  // The product itself went; the link went as a link.
  EXPECT_FALSE(QFileInfo::exists(m_destination));
  // The installer's desktop shortcut goes, while the user's launcher of the same name in the home
  // stays.
  EXPECT_FALSE(QFileInfo::exists(platform::CommonDesktopFolder() + "Tarvik Wenlo.desktop"));
  EXPECT_FALSE(QFileInfo::exists(platform::CommonProgramsFolder() + kStartMenuFolder));
  for (const QString& entry : hostileFiles + hostileFolders) {
    EXPECT_TRUE(result.skipped.contains(entry)) << entry.toStdString();
    EXPECT_TRUE(SetupLogText().contains("Skipped:" + entry)) << entry.toStdString();
  }
  // Lexically inside the destination but reached only through the planted link, so it is refused.
  EXPECT_TRUE(result.skipped.contains(m_destination + "Lang/French/Strings.xml"));
  // What lies outside the product's places was never the product's: skipped, it keeps
  // no second run waiting. The file reached through the planted link went with the link.
  EXPECT_TRUE(result.ran);
  EXPECT_TRUE(result.Complete()) << result.remainingFiles.join('\n').toStdString();
  EXPECT_TRUE(result.removedItself);
}

// A link where the install location should be: nothing is removed through it, and
// once the folder is back in its place a second run finishes.
TEST_F(RemovalTest, ALinkAtTheInstallLocationRemovesNothingThroughIt) {
  Install();
  const QString moved = QDir::homePath() + "/moved";
  // cleanPath drops the "/" at the end, so rename and link act on the folder itself.
  const QString location = QDir::cleanPath(m_destination);
  ASSERT_TRUE(QDir().rename(location, moved));
  ASSERT_TRUE(QFile::link(moved, location));
  const QString root = m_sandbox.Environment().Root();
  // The debug log is new after the run and is left out of both listings.
  const QString log = SetupLogFile().mid(root.size());
  const QMap<QString, QString> movedBefore = Without(m_sandbox.Listing(), {log});

  const RemovalResult result = RunRemoval(m_store, {}, true);
  const QMap<QString, QString> after = Without(m_sandbox.Listing(), {log});
  for (auto it = movedBefore.cbegin(); it != movedBefore.cend(); ++it) {
    // Only what lies below the moved folder must be untouched; the rest of the sandbox may change.
    if (it.key().startsWith(moved.mid(root.size()) + '/')) {
      EXPECT_EQ(after.value(it.key(), "absent"), it.value()) << it.key().toStdString();
    }
  }
  EXPECT_TRUE(QFileInfo(location).isSymLink());
  EXPECT_FALSE(result.Complete());
  EXPECT_EQ(result.remainingFiles.size(),
            QSet<QString>(m_records.files.begin(), m_records.files.end()).size() - 3);
  EXPECT_TRUE(QFileInfo::exists(Uninstaller()));
  EXPECT_TRUE(m_store.KeyExists(RegRoot::LocalMachine, kProductUninstallKey).Ok());
  ASSERT_TRUE(QFile::remove(SetupLogFile()));

  // Removing the link and moving the folder back lets a second run finish.
  ASSERT_TRUE(QFile::remove(location));
  ASSERT_TRUE(QDir().rename(moved, location));
  const RemovalResult second = RunRemoval(m_store);
  EXPECT_TRUE(second.Complete());
  EXPECT_TRUE(second.removedItself);
  ExpectAsBefore();
}

// A normal user's "machine-wide" folders below the data folder go with the product
// when nothing else is in them; a store file that still holds a value, and anything
// else of the user's, stays.
TEST(UserMachineFoldersTest, EmptyFoldersAndValuelessStoreFilesGoAndEverythingElseStays) {
  TestEnvironment env;
  // TestEnvironment sets TARVIK_ROOT, so the base for this process must be empty.
  EXPECT_EQ(UserMachineFoldersBase(), QString()) << "TARVIK_ROOT moves the machine-wide folders";

  const QString base = env.Path("data/tarvik/");
  const auto layOut = [&](platform::RegistryStore& store) {
    ASSERT_TRUE(QDir().mkpath(base + "ProgramFiles/Tarvik"));
    ASSERT_TRUE(QDir().mkpath(base + "System"));
    // Setting and then deleting the product's key leaves a store file that holds only an empty key
    // chain.
    ASSERT_TRUE(store.SetString(RegRoot::LocalMachine, kProductUninstallKey, "DisplayName", "x").Ok());
    ASSERT_TRUE(store.DeleteTree(RegRoot::LocalMachine, kProductUninstallKey).Ok());
    ASSERT_TRUE(QFileInfo::exists(store.StoreFile(RegRoot::LocalMachine)));
  };
  {
    platform::RegistryStore store(base + "Registry/");
    layOut(store);
    // ProgramFiles is now empty, so everything below BASE may go.
    ASSERT_TRUE(QDir().rmdir(base + "ProgramFiles/Tarvik"));
    RemoveEmptyUserMachineFolders(base, store);
    EXPECT_FALSE(QFileInfo::exists(base))
        << "left: "
        << QDir(base + "Registry").entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString();
  }
  {
    platform::RegistryStore store(base + "Registry/");
    layOut(store);
    // A value of the user's keeps the current-user store file.
    ASSERT_TRUE(store.SetString(RegRoot::CurrentUser, "Software\\Mine", "kept", "yes").Ok());
    // A file of the user's keeps System, and through it BASE.
    ASSERT_TRUE(WriteTestFile(base + "System/notes.txt", "mine"));
    RemoveEmptyUserMachineFolders(base, store);
    EXPECT_FALSE(QFileInfo::exists(store.StoreFile(RegRoot::LocalMachine)));
    EXPECT_TRUE(QFileInfo::exists(store.StoreFile(RegRoot::CurrentUser)));
    EXPECT_EQ(ReadTestFile(base + "System/notes.txt"), "mine");
    EXPECT_TRUE(QFileInfo(base + "ProgramFiles/Tarvik").isDir()) << "a folder that holds something stays";
  }
}

// One entry below a root, reached level by level: the cases the removal relies on.
TEST(RemoveConfinedTest, RemovesOnlyWhatLiesBelowTheRootWithoutFollowingALink) {
  TestEnvironment env;
  const QString root = env.Path("root");
  ASSERT_TRUE(WriteTestFile(root + "/a/file", "x"));
  ASSERT_TRUE(WriteTestFile(root + "/a/full/keep", "x"));
  ASSERT_TRUE(QDir().mkpath(root + "/a/empty"));
  ASSERT_TRUE(WriteTestFile(env.Path("outside/file"), "outside"));
  ASSERT_TRUE(QDir().mkpath(env.Path("outside/empty")));
  ASSERT_TRUE(QFile::link(env.Path("outside"), root + "/a/link"));
  ASSERT_TRUE(QFile::link(env.Path("outside"), root + "/a/folder-link"));
  using platform::ConfinedKind;
  using platform::ConfinedRemoval;
  struct Case {
    const char* name;
    QStringList levels;
    QString entry;
    ConfinedKind kind;
    ConfinedRemoval expected;
  };
  // The cases run in order and share one tree: "a file again" relies on "a file" having removed
  // it, and "an empty folder" on the case before it having kept that folder.
  const Case cases[] = {
      {"a file", {"a"}, "file", ConfinedKind::File, ConfinedRemoval::Removed},
      {"a file again", {"a"}, "file", ConfinedKind::File, ConfinedRemoval::Missing},
      {"a missing level", {"none"}, "file", ConfinedKind::File, ConfinedRemoval::Missing},
      {"through a link", {"a", "link"}, "file", ConfinedKind::File, ConfinedRemoval::MeetsLink},
      {"a folder through a link", {"a", "link"}, "empty", ConfinedKind::Folder, ConfinedRemoval::MeetsLink},
      {"a dot-dot level", {"a", ".."}, "file", ConfinedKind::File, ConfinedRemoval::Refused},
      {"a dot-dot name", {"a"}, "..", ConfinedKind::Folder, ConfinedRemoval::Refused},
      {"a name with a slash", {}, "a/file", ConfinedKind::File, ConfinedRemoval::Refused},
      {"a folder as a file", {"a"}, "empty", ConfinedKind::File, ConfinedRemoval::Kept},
      {"a folder that is not empty", {"a"}, "full", ConfinedKind::Folder, ConfinedRemoval::Kept},
      {"an empty folder", {"a"}, "empty", ConfinedKind::Folder, ConfinedRemoval::Removed},
      {"a link as a file", {"a"}, "link", ConfinedKind::File, ConfinedRemoval::Removed},
      {"a link as a folder", {"a"}, "folder-link", ConfinedKind::Folder, ConfinedRemoval::Removed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::RemoveConfined(root, c.levels, c.entry, c.kind), c.expected) << c.name;
  }
  // A relative root, or a root with a ".." part, is refused outright.
  EXPECT_EQ(platform::RemoveConfined("relative", {}, "file", ConfinedKind::File), ConfinedRemoval::Refused);
  EXPECT_EQ(platform::RemoveConfined(root + "/a/../a", {}, "full", ConfinedKind::Folder),
            ConfinedRemoval::Refused);
  EXPECT_EQ(ReadTestFile(env.Path("outside/file")), "outside");
  EXPECT_TRUE(QFileInfo(env.Path("outside/empty")).isDir());
  EXPECT_EQ(ReadTestFile(root + "/a/full/keep"), "x");
}

TEST_F(RemovalTest, AnUninstallerOutsideTheSystemFolderKeepsItselfAndItsList) {
  Install();
  const QString copy = m_sandbox.Environment().Path("elsewhere/uninsTarvik Wenlo");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
  ASSERT_TRUE(QFile::copy(Uninstaller(), copy));
  ASSERT_TRUE(QFile::copy(platform::SystemFolder() + "uninsTarvik Wenlo.dat", UninstallListPathFor(copy)));
  EXPECT_EQ(UninstallListPathFor(copy), m_sandbox.Environment().Path("elsewhere/uninsTarvik Wenlo.dat"));
  // Only the extension changes: "renamed.bin" gives "renamed.dat" in the same folder.
  EXPECT_EQ(UninstallListPathFor("/x/renamed.bin"), "/x/renamed.dat");

  // This uninstaller lies outside the system folder, so it and its list are expected to stay while
  // the product goes.
  Removal removal({copy, 3000}, m_store);
  const RemovalResult result = removal.Run();
  EXPECT_TRUE(result.remainingFiles.isEmpty());
  EXPECT_FALSE(result.removedItself);
  EXPECT_TRUE(QFileInfo::exists(copy));
  EXPECT_TRUE(QFileInfo::exists(UninstallListPathFor(copy)));
  EXPECT_FALSE(QFileInfo::exists(m_destination));
}

}  // namespace
