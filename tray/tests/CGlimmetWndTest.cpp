/*
 * Tests the tray window against the real window directory. SetUp installs a fresh SkinSet and a
 * strings document in a program folder, and TearDown restores the previous set. Requests between
 * windows arrive queued, so the tests wait on QSignalSpy for up to kWaitMs instead of checking at
 * once. RecordingLauncher takes the place of the process launcher, so a start of the main program
 * is recorded instead of run.
 */
#include "tray/CGlimmetWnd.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "common/ProgramNames.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/ProcessLauncher.h"
#include "common/platform/bus/BusWindow.h"
#include "common/platform/bus/WindowDirectory.h"
#include "skin/SkinSet.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

using platform::BusWindow;

namespace {

// This is the upper bound of each wait for a queued request; a spy returns as soon as its signal
// arrives.
constexpr int kWaitMs = 10000;

// Records the programs that would have started.
class RecordingLauncher : public platform::ProcessLauncher {
 public:
  // The launcher is installed for its whole lifetime. It is declared before the window in each
  // test, so it still exists whenever the window starts a program.
  RecordingLauncher() { platform::SetLauncherForTesting(this); }
  // Resetting to nullptr keeps later tests from reaching a destroyed launcher.
  ~RecordingLauncher() override { platform::SetLauncherForTesting(nullptr); }
  RecordingLauncher(const RecordingLauncher&) = delete;
  RecordingLauncher& operator=(const RecordingLauncher&) = delete;

  // Each start is recorded as the program, " | " and the arguments joined by spaces; with no
  // arguments this gives "program | ".
  platform::LaunchResult Start(const platform::LaunchRequest& request) override {
    m_started.append(request.program + " | " + request.arguments.join(' '));
    return {};
  }
  platform::LaunchResult Open(const platform::LaunchRequest& request) override {
    m_started.append("open " + request.program);
    return {};
  }

  QStringList m_started;
};

class GlimmetWndTest : public IsolatedTest {
 protected:
  void SetUp() override {
    // CGlimmetWnd loads into the current skin set, which is m_set from here until TearDown.
    m_pPreviousSet = InstallSkinSetForTesting(&m_set);
    // The folder ends in a separator, as the CGlimmetWnd constructor requires.
    m_strFolder = m_env.Path("program/");
    // Only the strings document is written; the skins and buttons documents are missing and load
    // empty.
    ASSERT_TRUE(WriteTestFile(m_strFolder + "Strings.xml",
                              "<ROOT><GLIMMET><NAME>Tarvik Wenlo</NAME><EXIT>Exit</EXIT></GLIMMET></ROOT>"));
  }

  void TearDown() override { InstallSkinSetForTesting(m_pPreviousSet); }

  SkinSet m_set;
  SkinSet* m_pPreviousSet = nullptr;
  QString m_strFolder;
};

}  // namespace

TEST_F(GlimmetWndTest, PublishesItsWindowAndEndsWhenAnotherProgramClosesIt) {
  CGlimmetWnd wnd(m_strFolder);
  QSignalSpy finished(&wnd, &CGlimmetWnd::finished);
  // The window's BusWindow publishes the title as soon as the constructor runs.
  EXPECT_TRUE(platform::WindowExists(kTrayWindowTitle.toString()));

  ASSERT_TRUE(platform::PostWindowClose(kTrayWindowTitle.toString()));
  ASSERT_TRUE(finished.wait(kWaitMs));
  EXPECT_FALSE(wnd.TrayIcon().isVisible());
  // OnClose clears the bus window's title, so the directory no longer finds the window.
  EXPECT_FALSE(platform::WindowExists(kTrayWindowTitle.toString()));
}

TEST_F(GlimmetWndTest, TakesTipAndMenuEntryFromTheStringsAndMakesTheDataFolder) {
  CGlimmetWnd wnd(m_strFolder);
  EXPECT_EQ(wnd.TrayIcon().toolTip(), "Tarvik Wenlo");
  EXPECT_FALSE(wnd.TrayIcon().icon().isNull()) << "the product icon is built in";
  ASSERT_EQ(wnd.Menu().actions().size(), 1);
  EXPECT_EQ(wnd.Menu().actions().first()->text(), "Exit");
  EXPECT_EQ(wnd.Menu().actions().first()->data().toInt(), CGlimmetWnd::kExitCommand);
  EXPECT_TRUE(QDir(platform::AppDataFolder() + "TarvikWenlo").exists());
}

TEST_F(GlimmetWndTest, RunsWithoutAStringsFile) {
  // This folder has no documents at all. The texts come out empty, yet the menu entry and the
  // published window still exist.
  CGlimmetWnd wnd(m_env.Path("empty/"));
  EXPECT_TRUE(wnd.TrayIcon().toolTip().isEmpty());
  ASSERT_EQ(wnd.Menu().actions().size(), 1);
  EXPECT_TRUE(wnd.Menu().actions().first()->text().isEmpty());
  EXPECT_TRUE(platform::WindowExists(kTrayWindowTitle.toString()));
}

TEST_F(GlimmetWndTest, ExitEntryClosesTheMainProgramAndItself) {
  // A bus window with the main program's title receives the close request that the exit entry
  // posts.
  BusWindow mainWindow(kMainWindowTitle.toString());
  QSignalSpy mainClosed(&mainWindow, &BusWindow::closeRequested);
  CGlimmetWnd wnd(m_strFolder);
  QSignalSpy finished(&wnd, &CGlimmetWnd::finished);

  wnd.Menu().actions().first()->trigger();
  ASSERT_TRUE(finished.wait(kWaitMs));
  // The close request to the main window may already have arrived by the time finished is seen;
  // otherwise the test waits for it.
  EXPECT_TRUE(mainClosed.count() == 1 || mainClosed.wait(kWaitMs));
  EXPECT_FALSE(wnd.TrayIcon().isVisible());
}

TEST_F(GlimmetWndTest, OtherCommandsAndIconActionsLeaveEverythingAsItIs) {
  RecordingLauncher launcher;
  BusWindow mainWindow(kMainWindowTitle.toString());
  QSignalSpy mainClosed(&mainWindow, &BusWindow::closeRequested);
  QSignalSpy mainActivated(&mainWindow, &BusWindow::activateRequested);
  CGlimmetWnd wnd(m_strFolder);
  QSignalSpy finished(&wnd, &CGlimmetWnd::finished);
  // Without a D-Bus tray, Trigger does not count as a click that opens the main program, so it
  // belongs among the actions with no effect.
  ASSERT_FALSE(wnd.HasDBusTray()) << "the test bus has no tray";

  // Any id other than kExitCommand returns at once.
  wnd.OnCommand(6005);
  wnd.OnNotifyIcon(QSystemTrayIcon::Trigger);
  wnd.OnNotifyIcon(QSystemTrayIcon::Context);
  wnd.OnNotifyIcon(QSystemTrayIcon::MiddleClick);
  // A request to this process's own window goes out last, so the others have been
  // handled when it arrives.
  BusWindow marker("marker");
  QSignalSpy markerClosed(&marker, &BusWindow::closeRequested);
  // Once this last request is handled, all the earlier queued ones are handled too, so the counts
  // below are final.
  ASSERT_TRUE(platform::PostWindowClose("marker"));
  ASSERT_TRUE(markerClosed.wait(kWaitMs));
  EXPECT_EQ(mainClosed.count(), 0);
  EXPECT_EQ(mainActivated.count(), 0);
  EXPECT_EQ(finished.count(), 0);
  EXPECT_TRUE(launcher.m_started.isEmpty());
}

TEST_F(GlimmetWndTest, DoubleClickBringsTheRunningMainProgramForward) {
  RecordingLauncher launcher;
  BusWindow mainWindow(kMainWindowTitle.toString());
  QSignalSpy mainActivated(&mainWindow, &BusWindow::activateRequested);
  CGlimmetWnd wnd(m_strFolder);
  // The activation request reaches a main window that exists, so OpenMainProgram returns before it
  // starts anything.
  wnd.OnNotifyIcon(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(mainActivated.wait(kWaitMs));
  EXPECT_TRUE(launcher.m_started.isEmpty()) << "no second copy";
}

TEST_F(GlimmetWndTest, TheDesktopsActivationTokenGoesWithTheRequestOnce) {
  BusWindow mainWindow(kMainWindowTitle.toString());
  QSignalSpy mainActivated(&mainWindow, &BusWindow::activateRequested);
  CGlimmetWnd wnd(m_strFolder);
  // The token is set only after construction, as a click would bring it.
  qputenv("XDG_ACTIVATION_TOKEN", "click-token");
  wnd.OnNotifyIcon(QSystemTrayIcon::DoubleClick);
  ASSERT_TRUE(mainActivated.wait(kWaitMs));
  EXPECT_EQ(mainActivated.at(0).at(0).toString(), "click-token");
  EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));

  // The first request removed the variable, so this one carries an empty token.
  wnd.OnNotifyIcon(QSystemTrayIcon::DoubleClick);
  ASSERT_TRUE(mainActivated.wait(kWaitMs));
  EXPECT_EQ(mainActivated.at(1).at(0).toString(), QString()) << "a token is good for one use";
}

TEST_F(GlimmetWndTest, DoubleClickStartsTheMainProgramBesideItWhenItDoesNotRun) {
  RecordingLauncher launcher;
  CGlimmetWnd wnd(m_strFolder);
  // No window has the main title, so activation fails and the launcher gets the start.
  wnd.OnNotifyIcon(QSystemTrayIcon::DoubleClick);
  // The program is the own folder joined with the main program's file name, with an empty argument
  // list.
  EXPECT_EQ(launcher.m_started, QStringList{m_strFolder + "Tarvik Wenlo | "});
}
