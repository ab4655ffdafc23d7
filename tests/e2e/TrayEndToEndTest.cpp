// Glimmet as the user meets it: started beside the main program on a desktop whose
// tray host (a stand-in StatusNotifierWatcher) really takes its icon.
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "common/ProgramNames.h"
#include "common/platform/bus/WindowDirectory.h"
#include "common/platform/bus/tests/BusTestSupport.h"
#include "tests/e2e/E2eSandbox.h"
#include "tests/e2e/StandInTrayWatcher.h"
#include "tests/support/QtPrinters.h"

namespace {

constexpr int kWaitMs = 20000;

const QString kTip = "Tarvik Wenlo \u30c6\u30b9\u30c8";  // not only ASCII
const QString kExit = "Exit now";

class TrayEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_sandbox.Start()) << m_sandbox.ErrorString().toStdString();
    ASSERT_TRUE(m_watcher.Publish()) << "cannot own org.kde.StatusNotifierWatcher";
    ASSERT_TRUE(m_sandbox.InstallProgram(qEnvironmentVariable("TARVIK_GLIMMET"), "glimmet"));
    ASSERT_TRUE(m_sandbox.WriteProgramFile(
        "Strings.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ROOT><GLIMMET><NAME>" + kTip.toUtf8() +
                           "</NAME><EXIT>" + kExit.toUtf8() + "</EXIT></GLIMMET></ROOT>"));
  }

  // Starts the tray program and waits until its window and its icon are there;
  // returns the icon's bus name (empty on failure).
  QString StartTray() {
    QSignalSpy registered(&m_watcher, &StandInTrayWatcher::StatusNotifierItemRegistered);
    m_tray = m_sandbox.StartProgram(m_sandbox.ProgramFolder() + "glimmet");
    if (!WaitForBusWindow(kTrayWindowTitle.toString())) {
      ADD_FAILURE() << "the tray program published no window";
      return {};
    }
    if (registered.isEmpty() && !registered.wait(kWaitMs)) {
      ADD_FAILURE() << "the tray icon never registered with the tray host";
      return {};
    }
    return registered.first().first().toString();
  }

  QString StandInLog() const {
    return QString::fromUtf8(ReadTestFile(m_sandbox.ProgramFolder() + "Tarvik Wenlo.log"));
  }

  E2eSandbox m_sandbox;
  StandInTrayWatcher m_watcher;
  QProcess* m_tray = nullptr;
};

}  // namespace

TEST_F(TrayEndToEndTest, ShowsItsIconOnceAndEndsWhenClosedOverTheBus) {
  const QString item = StartTray();
  ASSERT_FALSE(item.isEmpty());
  EXPECT_EQ(m_watcher.ToolTipTitle(item), kTip);
  EXPECT_EQ(m_watcher.MenuLabels(item), QStringList{kExit});

  QProcess* second = m_sandbox.StartProgram(m_sandbox.ProgramFolder() + "glimmet");
  ASSERT_TRUE(second->waitForFinished(kWaitMs)) << "a second copy must end at once";
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_EQ(m_watcher.RegisteredStatusNotifierItems(), QStringList{item}) << "exactly one icon";
  EXPECT_EQ(m_tray->state(), QProcess::Running) << "the first copy stays";

  ASSERT_TRUE(platform::PostWindowClose(kTrayWindowTitle.toString()));
  ASSERT_TRUE(m_tray->waitForFinished(kWaitMs));
  EXPECT_EQ(m_tray->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(m_tray->exitCode(), 0);
  EXPECT_TRUE(WaitForBusWindowGone(kTrayWindowTitle.toString()));
}

// A click on the icon (the tray host's Activate: D-Bus trays know no double click)
// starts the main program beside the tray program, a second click brings it forward
// instead of starting another copy, and the menu's exit entry closes both.
TEST_F(TrayEndToEndTest, OpensTheMainProgramAndItsExitEntryClosesBoth) {
  ASSERT_TRUE(m_sandbox.InstallProgram(qEnvironmentVariable("TARVIK_STANDIN_WINDOW"), "Tarvik Wenlo"));
  const QString item = StartTray();
  ASSERT_FALSE(item.isEmpty());

  ASSERT_TRUE(m_watcher.Activate(item));
  ASSERT_TRUE(WaitForBusWindow(kMainWindowTitle.toString())) << "the main program did not start";
  ASSERT_TRUE(m_watcher.Activate(item));
  EXPECT_TRUE(QTest::qWaitFor([&] { return StandInLog().contains("activated"); }, kWaitMs))
      << StandInLog().toStdString();
  EXPECT_EQ(StandInLog().count("started"), 1) << "no second copy of the main program";

  ASSERT_TRUE(m_watcher.ClickMenuEntry(item, kExit));
  ASSERT_TRUE(m_tray->waitForFinished(kWaitMs)) << "the exit entry did not end the tray program";
  EXPECT_EQ(m_tray->exitCode(), 0);
  EXPECT_TRUE(WaitForBusWindowGone(kMainWindowTitle.toString()));
  EXPECT_TRUE(StandInLog().endsWith("closed\n")) << StandInLog().toStdString();
  EXPECT_TRUE(WaitForBusWindowGone(kTrayWindowTitle.toString()));
}

TEST_F(TrayEndToEndTest, RunsAndClosesWithoutATrayHost) {
  m_watcher.Withdraw();
  QProcess* tray = m_sandbox.StartProgram(m_sandbox.ProgramFolder() + "glimmet");
  ASSERT_TRUE(WaitForBusWindow(kTrayWindowTitle.toString()));
  EXPECT_EQ(tray->state(), QProcess::Running);
  ASSERT_TRUE(platform::PostWindowClose(kTrayWindowTitle.toString()));
  ASSERT_TRUE(tray->waitForFinished(kWaitMs));
  EXPECT_EQ(tray->exitCode(), 0);
}
