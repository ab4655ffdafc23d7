/*
 * Tests the hand-over to an uninstaller registered by an earlier installation, and the start of
 * the installed program. A RecordingLauncher, installed through SetLauncherForTesting, captures
 * each launch request instead of running anything. The tests then check the program, its
 * arguments, the working folder and whether the caller waits. The fixture clears the hook again
 * after every test.
 */
#include <gtest/gtest.h>

#include "common/ProductNames.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/ProcessLauncher.h"
#include "common/platform/RegistryStore.h"
#include "setup/core/ExistingInstallation.h"
#include "setup/core/Installation.h"
#include "tests/support/InstallSandbox.h"
#include "tests/support/QtPrinters.h"

namespace {

using platform::RegRoot;

class RecordingLauncher : public platform::ProcessLauncher {
 public:
  // Reports every request as started with exit code 0 and keeps the requests in call order. Open
  // goes through Start, so both kinds of call land in the same list.
  platform::LaunchResult Start(const platform::LaunchRequest& request) override {
    requests.append(request);
    platform::LaunchResult result;
    result.started = true;
    result.exitCode = 0;
    return result;
  }
  platform::LaunchResult Open(const platform::LaunchRequest& request) override { return Start(request); }
  QList<platform::LaunchRequest> requests;
};

class ExistingInstallationTest : public ::testing::Test {
 protected:
  // A test's launcher lives on its stack, so the global hook is reset before that launcher goes
  // away.
  void TearDown() override { platform::SetLauncherForTesting(nullptr); }

  InstallSandbox m_sandbox;
  platform::RegistryStore m_store;
};

TEST_F(ExistingInstallationTest, OnlyARegisteredUninstallStringHandsOver) {
  EXPECT_EQ(RegisteredUninstaller(m_store), std::nullopt);
  EXPECT_EQ(HandOverToRegisteredUninstaller(m_store, false), ExistingInstallation::None);

  // A DisplayName alone, with no UninstallString, still gives None.
  ASSERT_TRUE(m_store.SetString(RegRoot::LocalMachine, kProductUninstallKey, "DisplayName", "x").Ok());
  EXPECT_EQ(HandOverToRegisteredUninstaller(m_store, false), ExistingInstallation::None);
  // An UninstallString stored as a DWORD instead of a string also gives None: only a string value
  // hands over.
  ASSERT_TRUE(m_store.SetDword(RegRoot::LocalMachine, kProductUninstallKey, "UninstallString", 1).Ok());
  EXPECT_EQ(HandOverToRegisteredUninstaller(m_store, false), ExistingInstallation::None);
}

TEST_F(ExistingInstallationTest, ASecondRunStartsTheRegisteredUninstallerAndWaitsForIt) {
  // A full install registers the uninstaller in the system folder, which the hand-over then reads
  // back.
  Installation installation({m_sandbox.InstallerFolder(), "Lang/EN/", DefaultDestination(), false}, m_store);
  installation.RunPhase1();
  installation.RunPhase2();

  RecordingLauncher launcher;
  platform::SetLauncherForTesting(&launcher);
  EXPECT_EQ(HandOverToRegisteredUninstaller(m_store, false), ExistingInstallation::UninstallerRan);
  // Exactly one launch: the registered program, with no arguments, and the caller waits for it to
  // end.
  ASSERT_EQ(launcher.requests.size(), 1);
  EXPECT_EQ(launcher.requests[0].program, platform::SystemFolder() + "uninsTarvik Wenlo");
  EXPECT_TRUE(launcher.requests[0].arguments.isEmpty());
  EXPECT_TRUE(launcher.requests[0].wait);

  // The Done button starts the installed program from its folder.
  const platform::LaunchResult started = StartInstalledProgram(DefaultDestination(), true);
  EXPECT_TRUE(started.started);
  ASSERT_EQ(launcher.requests.size(), 2);
  EXPECT_EQ(launcher.requests[1].program, DefaultDestination() + "/Tarvik Wenlo");
  // In debug mode "debug" follows "true"; the call with false below shows it is left out
  // otherwise.
  EXPECT_EQ(launcher.requests[1].arguments, QStringList({"true", "debug"}));
  EXPECT_EQ(launcher.requests[1].workingFolder, DefaultDestination());
  // The installed program is started without waiting, unlike the uninstaller.
  EXPECT_FALSE(launcher.requests[1].wait);
  StartInstalledProgram(DefaultDestination(), false);
  EXPECT_EQ(launcher.requests[2].arguments, QStringList({"true"}));
}

TEST_F(ExistingInstallationTest, ARegisteredUninstallerThatCannotStartIsToldApartFromOneThatRan) {
  // No recording launcher is set here. The start is tried first on a file that does not exist,
  // then on one that exists but cannot be run. Both cases give UninstallerNotStarted, which is
  // told apart from UninstallerRan.
  const QString uninstaller = platform::SystemFolder() + "uninsTarvik Wenlo";
  ASSERT_TRUE(
      m_store.SetString(RegRoot::LocalMachine, kProductUninstallKey, "UninstallString", uninstaller).Ok());
  EXPECT_EQ(HandOverToRegisteredUninstaller(m_store, false), ExistingInstallation::UninstallerNotStarted)
      << "missing";
  ASSERT_TRUE(WriteTestFile(uninstaller, "#!/bin/sh\n"));  // without an execute bit
  EXPECT_EQ(HandOverToRegisteredUninstaller(m_store, false), ExistingInstallation::UninstallerNotStarted)
      << "not executable";
}

}  // namespace
