#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "setup/core/Installation.h"
#include "setup/core/ProductNames.h"
#include "tests/e2e/E2eSandbox.h"
#include "tests/support/InstallSandbox.h"
#include "tests/support/QtPrinters.h"

namespace {

constexpr int kWaitMs = 20000;
const QString kWindowName = QStringLiteral("^uninsTarvik Wenlo$");

// Drives the uninstaller's window on the sandbox's X server with xdotool.
class UninstallRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_e2e.Start()) << m_e2e.ErrorString().toStdString();
    m_install = std::make_unique<InstallSandbox>();
    ASSERT_TRUE(QFileInfo(m_package + "Setup/unist/uninsTarvik Wenlo").isFile()) << "build program-folder";
  }

  QString Xdotool(const QStringList& args) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_e2e.Display());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xdotool"), args);
    process.waitForFinished(kWaitMs);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  }
  bool WindowShown() { return !Xdotool({"search", "--onlyvisible", "--name", kWindowName}).isEmpty(); }
  void Click(const QPoint& at) {
    Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
  }

  // Runs PROGRAM, presses Yes, waits for the removal (the uninstaller removes its own
  // file at the end), presses OK and waits for the program to end.
  void UninstallThroughTheWindow(const QString& program) {
    QProcess* uninstaller = m_e2e.StartProgram(program);
    ASSERT_TRUE(QTest::qWaitFor([&] { return WindowShown(); }, kWaitMs));
    // The window stands at 0,0; the places are those of the package's list.
    Click(kYes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(program); }, kWaitMs));
    Click(kNo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return uninstaller->state() == QProcess::NotRunning; }, kWaitMs));
    EXPECT_EQ(uninstaller->exitCode(), 0);
  }

  // Middles of the Yes and No buttons in the default skin's list.
  const QPoint kYes{328, 328};
  const QPoint kNo{472, 328};
  const QString m_package = QStringLiteral(TARVIK_SETUP_PACKAGE);
  E2eSandbox m_e2e;
  std::unique_ptr<InstallSandbox> m_install;
};

TEST_F(UninstallRoundTripTest, TheRegisteredUninstallerLeavesTheMachineAsBeforeAndASecondRunFindsNothing) {
  const QMap<QString, QString> before = m_install->Listing();
  {
    platform::RegistryStore store;
    Installation installation({m_package, "Lang/EN/", DefaultDestination(), false}, store);
    installation.RunPhase1();
    installation.RunPhase2();
    ASSERT_TRUE(installation.Failures().isEmpty()) << installation.Failures().join('\n').toStdString();
  }
  platform::RegValue registered;
  ASSERT_TRUE(
      platform::RegistryStore()
          .QueryValue(platform::RegRoot::LocalMachine, kProductUninstallKey, "UninstallString", &registered)
          .Ok());
  ASSERT_TRUE(QFileInfo(registered.strData).isExecutable()) << registered.strData.toStdString();
  ASSERT_NE(m_install->Listing(), before);

  UninstallThroughTheWindow(registered.strData);
  const QMap<QString, QString> after = m_install->Listing();
  for (auto it = after.begin(); it != after.end(); ++it) {
    // The runtime folder keeps the programs' single-instance lock files (emptied at
    // log-out); nothing else may stay.
    if (it.key().startsWith(QStringLiteral("/runtime/"))) {
      continue;
    }
    EXPECT_EQ(before.value(it.key()), it.value()) << it.key().toStdString();
  }
  for (auto it = before.begin(); it != before.end(); ++it) {
    EXPECT_TRUE(after.contains(it.key())) << it.key().toStdString();
  }

  // A second uninstaller put where the first one was finds nothing and leaves
  // nothing: not even itself.
  const QString second = registered.strData;
  ASSERT_TRUE(QFile::copy(m_package + "Setup/unist/uninsTarvik Wenlo", second));
  ASSERT_TRUE(QFile::copy(m_package + "Setup/unist/Lang/EN/uninsTarvik Wenlo.dat", second + ".dat"));
  UninstallThroughTheWindow(second);
  QMap<QString, QString> again = m_install->Listing();
  again.removeIf([](const auto& entry) { return entry.key().startsWith(QStringLiteral("/runtime/")); });
  QMap<QString, QString> expected = before;
  expected.removeIf([](const auto& entry) { return entry.key().startsWith(QStringLiteral("/runtime/")); });
  EXPECT_EQ(again, expected);
}

}  // namespace
