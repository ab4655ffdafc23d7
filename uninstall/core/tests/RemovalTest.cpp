#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <cstdio>

#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "common/platform/bus/BusWindow.h"
#include "common/platform/bus/WindowDirectory.h"
#include "setup/core/Installation.h"
#include "setup/core/ProductNames.h"
#include "setup/core/UninstallList.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/InstallSandbox.h"
#include "tests/support/QtPrinters.h"
#include "uninstall/core/Removal.h"

namespace {

using platform::RegRoot;

QString Uninstaller() { return platform::SystemFolder() + "uninsTarvik Wenlo"; }

RemovalResult RunRemoval(platform::RegistryStore& store, const Removal::RemovedHandler& handler = {}) {
  Removal removal({Uninstaller(), 3000}, store);
  removal.SetRemovedHandler(handler);
  return removal.Run();
}

// Removes the installation of the sandbox this child inherited, reports on standard
// output when half of the recorded files are gone and then waits to be killed.
TARVIK_TEST_CHILD(RemovalKilledHalfWay) {
  const int half = args.value(0).toInt();
  platform::RegistryStore store;
  int removed = 0;
  RunRemoval(store, [&](const QString&) {
    if (++removed == half) {
      std::fputs("half\n", stdout);
      std::fflush(stdout);
      for (;;) {
        pause();
      }
    }
  });
  return 1;  // not reached: the parent kills the child half-way
}

class RemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_before = m_sandbox.Listing();
    m_registryBefore = ReadTestFile(m_store.StoreFile(RegRoot::LocalMachine));
  }

  void Install() {
    Installation installation({m_sandbox.InstallerFolder(), "Lang/EN/", DefaultDestination(), false},
                              m_store);
    installation.RunPhase1();
    installation.RunPhase2();
    ASSERT_TRUE(installation.Failures().isEmpty()) << installation.Failures().join('\n').toStdString();
    m_records = UninstallList::Read(installation.UninstallListPath());
  }

  // The machine holds exactly what it held before the installation.
  void ExpectAsBefore() {
    const QMap<QString, QString> after = m_sandbox.Listing();
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
      EXPECT_EQ(m_before.value(it.key(), "absent"), it.value()) << "left: " << it.key().toStdString();
    }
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
  QString m_destination = DefaultDestination() + '/';
};

TEST_F(RemovalTest, LeavesTheMachineAsItWasBeforeTheInstallationAndASecondRunChangesNothing) {
  m_sandbox.AddBulkFiles(40, 4, 100);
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
  ASSERT_TRUE(QFile::setPermissions(m_destination + "readme.txt", QFile::ReadOwner | QFile::ReadGroup));
  ASSERT_TRUE(QFile::remove(m_destination + "glimmet"));
  ASSERT_TRUE(QFile::remove(m_destination + "Skins.xml"));
  ASSERT_TRUE(QFile::link(outside + "victim.txt", m_destination + "Skins.xml"));
  ASSERT_TRUE(QDir(m_destination + "Lang/French").removeRecursively());
  ASSERT_TRUE(QFile::link(outside + "folder", m_destination + "Lang/French"));
  const QMap<QString, QString> outsideBefore = m_sandbox.Listing();

  const RemovalResult result = RunRemoval(m_store);
  EXPECT_TRUE(result.remainingFiles.isEmpty()) << result.remainingFiles.join('\n').toStdString();
  EXPECT_EQ(ReadTestFile(outside + "victim.txt"), "keep");
  EXPECT_EQ(ReadTestFile(outside + "folder/keep.txt"), "keep");
  const QMap<QString, QString> after = m_sandbox.Listing();
  for (const QString& path : {QString("/outside/victim.txt"), QString("/outside/folder/keep.txt")}) {
    EXPECT_EQ(after.value(path), outsideBefore.value(path));
  }
  EXPECT_FALSE(QFileInfo::exists(m_destination));
  EXPECT_TRUE(result.removedItself);
}

TEST_F(RemovalTest, WhatTheUserAddedStaysAndSoDoesASharedParentFolder) {
  Install();
  ASSERT_TRUE(WriteTestFile(m_destination + "Skins/my notes.txt", "mine"));
  const QString neighbour = platform::ProgramFilesFolder() + "Tarvik/Other Product/";
  ASSERT_TRUE(WriteTestFile(neighbour + "other", "other"));

  const RemovalResult result = RunRemoval(m_store);
  EXPECT_TRUE(result.remainingFiles.isEmpty());
  EXPECT_EQ(ReadTestFile(m_destination + "Skins/my notes.txt"), "mine");
  EXPECT_FALSE(QFileInfo::exists(m_destination + "Skins/1366x768"));
  EXPECT_FALSE(QFileInfo::exists(m_destination + "Lang"));
  EXPECT_EQ(ReadTestFile(neighbour + "other"), "other");
  EXPECT_FALSE(QFileInfo::exists(platform::CommonProgramsFolder() + "Tarvik"));
  EXPECT_TRUE(QFileInfo(platform::ProgramFilesFolder()).isDir());
  EXPECT_FALSE(m_store.KeyExists(RegRoot::LocalMachine, kProductUninstallKey).Ok());
}

TEST_F(RemovalTest, ARemovalKilledHalfWayFinishesWhenStartedAgain) {
  m_sandbox.AddBulkFiles(60, 3, 100);
  m_before = m_sandbox.Listing();
  Install();
  const int half = int(m_records.files.size() / 2);
  const QStringList command = ChildCommandLine("RemovalKilledHalfWay", {QString::number(half)});
  QProcess child;
  child.start(command.first(), command.mid(1));
  ASSERT_TRUE(child.waitForStarted());
  QByteArray output;
  while (!output.contains("half\n") && child.waitForReadyRead(60000)) {
    output += child.readAllStandardOutput();
  }
  ASSERT_TRUE(output.contains("half\n")) << output.toStdString();
  child.kill();  // SIGKILL
  ASSERT_TRUE(child.waitForFinished());
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

  int left = 0;
  for (const QString& path : m_records.files) {
    left += QFileInfo::exists(path) ? 1 : 0;
  }
  EXPECT_GT(left, 0);  // really cut off half-way
  EXPECT_TRUE(m_store.KeyExists(RegRoot::LocalMachine, kProductUninstallKey).Ok());

  const RemovalResult again = RunRemoval(m_store);
  EXPECT_TRUE(again.remainingFiles.isEmpty());
  EXPECT_TRUE(again.removedItself);
  ExpectAsBefore();
}

TEST_F(RemovalTest, WaitsForTheProductsWindowsToCloseAndNoLonger) {
  Install();
  auto* main = new platform::BusWindow("Tarvik Wenlo");
  QObject::connect(main, &platform::BusWindow::closeRequested, main, &QObject::deleteLater);
  // The tray window ignores the request: the removal goes on after the longest wait.
  platform::BusWindow tray("Tarvik Wenlo Glimmet");
  Removal removal({Uninstaller(), 50}, m_store);
  const RemovalResult result = removal.Run();
  EXPECT_TRUE(result.ran);
  EXPECT_FALSE(platform::WindowExists("Tarvik Wenlo"));
  EXPECT_TRUE(platform::WindowExists("Tarvik Wenlo Glimmet"));
  EXPECT_FALSE(QFileInfo::exists(m_destination));
}

TEST_F(RemovalTest, ADamagedRegistryStopsBeforeAnythingIsRemoved) {
  Install();
  const QString storeFile = m_store.StoreFile(RegRoot::LocalMachine);
  const QByteArray good = ReadTestFile(storeFile);
  ASSERT_TRUE(WriteTestFile(storeFile, "{ not json"));
  const QMap<QString, QString> installed = m_sandbox.Listing();
  EXPECT_FALSE(RunRemoval(m_store).ran);
  EXPECT_EQ(m_sandbox.Listing(), installed);
}

TEST_F(RemovalTest, AnUninstallerOutsideTheSystemFolderKeepsItselfAndItsList) {
  Install();
  const QString copy = m_sandbox.Environment().Path("elsewhere/uninsTarvik Wenlo");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
  ASSERT_TRUE(QFile::copy(Uninstaller(), copy));
  ASSERT_TRUE(QFile::copy(platform::SystemFolder() + "uninsTarvik Wenlo.dat", UninstallListPathFor(copy)));
  EXPECT_EQ(UninstallListPathFor(copy), m_sandbox.Environment().Path("elsewhere/uninsTarvik Wenlo.dat"));
  EXPECT_EQ(UninstallListPathFor("/x/renamed.bin"), "/x/renamed.dat");

  Removal removal({copy, 3000}, m_store);
  const RemovalResult result = removal.Run();
  EXPECT_TRUE(result.remainingFiles.isEmpty());
  EXPECT_FALSE(result.removedItself);
  EXPECT_TRUE(QFileInfo::exists(copy));
  EXPECT_TRUE(QFileInfo::exists(UninstallListPathFor(copy)));
  EXPECT_FALSE(QFileInfo::exists(m_destination));
}

}  // namespace
