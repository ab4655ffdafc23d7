// The installer as the user meets it: the package the build lays out, copied into a
// sandbox, run on a private X server and driven by mouse clicks.
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include "common/ProductNames.h"
#include "common/SetupLog.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "common/platform/bus/WindowDirectory.h"
#include "common/platform/bus/tests/BusTestSupport.h"
#include "setup/core/ExistingInstallation.h"
#include "skin/SkinSet.h"
#include "tests/e2e/E2eSandbox.h"
#include "tests/e2e/SkinControls.h"

namespace {

constexpr int kWaitMs = 20000;
const QString kWizardTitle = QStringLiteral("Tarvik Wenlo Setup");

class SetupEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_sandbox.Start()) << m_sandbox.ErrorString().toStdString();
    m_package = m_sandbox.Root() + QStringLiteral("package/");
    ASSERT_TRUE(CopyFolderTree(qEnvironmentVariable("TARVIK_SETUP_PACKAGE"), m_package));
    // A stand-in for the main program notes that it started; the uninstaller is the
    // package's own.
    const QString mainProgram = m_package + "Setup/File/Tarvik Wenlo";
    QFile::remove(mainProgram);
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TARVIK_STANDIN_WINDOW"), mainProgram));
    ASSERT_TRUE(QFileInfo(m_package + "Setup/unist/" + kUninstallerFile).isExecutable());
    ASSERT_TRUE(LoadSkinDocument(m_buttons, m_package + "Lang/EN/Skins/960x540/Buttons.xml"));
  }

  QString X(const QStringList& args) {
    QProcess xdotool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_sandbox.Display());
    xdotool.setProcessEnvironment(env);
    xdotool.start("xdotool", args);
    xdotool.waitForFinished(kWaitMs);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
  }
  QStringList VisibleWindowsOf(QProcess* process) {
    const QString ids = X({"search", "--onlyvisible", "--pid", QString::number(process->processId())});
    return ids.isEmpty() ? QStringList() : ids.split('\n');
  }
  // The top-left corner of window ID on the screen.
  QPoint WindowPosition(const QString& id) {
    const QString shell = X({"getwindowgeometry", "--shell", id});
    const auto value = [&](const char* name) {
      return QRegularExpression(QStringLiteral("%1=(-?\\d+)").arg(name)).match(shell).captured(1).toInt();
    };
    return QPoint(value("X"), value("Y"));
  }
  // The language list: the untitled window of PROCESS that opens just under the
  // selector (found by its place, since a tooltip is a visible window too).
  QString LanguageListWindow(QProcess* process) {
    const QRect selector = ControlRect("MAIN", "BUTTON_SEL");
    const QPoint anchor = WindowPosition(WizardWindow()) + QPoint(selector.left(), selector.bottom() - 1);
    for (const QString& id : VisibleWindowsOf(process)) {
      const QPoint place = WindowPosition(id);
      if (place.x() == anchor.x() && qAbs(place.y() - anchor.y()) <= 1) {
        return id;
      }
    }
    return {};
  }
  QString WizardWindow() {
    return X({"search", "--onlyvisible", "--name", "^" + kWizardTitle + "$"}).section('\n', 0, 0);
  }
  QString UninstallerWindow() {
    return X({"search", "--onlyvisible", "--name", QStringLiteral("^%1$").arg(kUninstallerFile)})
        .section('\n', 0, 0);
  }
  QString ChooserWindow() {
    return X({"search", "--onlyvisible", "--name", "/Tarvik Wenlo$"}).section('\n', 0, 0);
  }
  QRect ControlRect(const char* section, const char* key) {
    return ::ControlRect(m_buttons, QString::fromLatin1(section), QString::fromLatin1(key));
  }
  void ClickAt(QPoint point) {
    X({"mousemove", "--window", WizardWindow(), QString::number(point.x()), QString::number(point.y()),
       "click", "1"});
  }
  void Click(const char* section, const char* key) { ClickAt(ControlRect(section, key).center()); }

  QString Log() const {
    const QByteArray bytes = ReadTestFile(platform::DesktopFolder() + kSetupLogFileName);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
  }
  bool WaitForLog(const QString& text) {
    return QTest::qWaitFor([&] { return Log().contains(text); }, kWaitMs);
  }
  // Clicks a control until the wizard logs TEXT. Right after a modal chooser's window has
  // gone, the wizard can still be inside the chooser's modal loop for a moment, and Qt
  // drops a click that arrives then. The wizard logs a step switch while it handles the
  // click, so a click that was taken shows within the short wait and is never repeated.
  bool ClickUntilLogged(const char* section, const char* key, const QString& text) {
    const int before = Log().count(text);
    for (int attempt = 0; attempt < 5; ++attempt) {
      Click(section, key);
      if (QTest::qWaitFor([&] { return Log().count(text) > before; }, 1000)) {
        return true;
      }
    }
    return WaitForLog(text);
  }

  // Starts the wizard in debug mode and waits until it shows step 0.
  QProcess* StartWizard() {
    QProcess* setup = m_sandbox.StartProgram(m_package + "setup", {"debug"});
    const int shown = Log().count("Set Btn Status Success");
    if (!QTest::qWaitFor([&] { return !WizardWindow().isEmpty(); }, kWaitMs) ||
        !QTest::qWaitFor([&] { return Log().count("Set Btn Status Success") > shown; }, kWaitMs)) {
      ADD_FAILURE() << "no wizard window";
    }
    return setup;
  }
  // Presses Escape, Enter and the keypad's Enter on the wizard, as the keyboard would.
  void PressClosingKeys() {
    X({"windowfocus", "--sync", WizardWindow()});
    X({"key", "Escape", "Return", "KP_Enter"});
  }
  // Nothing of an installation is on the machine.
  void ExpectNothingInstalled() {
    EXPECT_FALSE(QFileInfo::exists(platform::ProgramFilesFolder() + kStartMenuFolder));
    EXPECT_FALSE(QFileInfo::exists(platform::SystemFolder() + kUninstallerFile));
    platform::RegistryStore store;
    EXPECT_FALSE(RegisteredUninstaller(store).has_value());
  }

  E2eSandbox m_sandbox;
  QString m_package;
  XmlTree m_buttons;
};

TEST_F(SetupEndToEndTest, WizardInstallsThenASecondRunHandsOverToTheUninstaller) {
  QProcess* setup = m_sandbox.StartProgram(m_package + "setup", {"debug"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !WizardWindow().isEmpty(); }, kWaitMs)) << "no wizard window";
  ASSERT_TRUE(WaitForLog("Set Btn Status Success"));
  QString log = Log();
  EXPECT_TRUE(log.contains("Install Start ver: 0.040"));
  EXPECT_TRUE(log.contains("Ready Init"));
  EXPECT_TRUE(log.contains("Install Load Info: Size=Skins/960x540/ Skin=1 Str=1 Btn=1"));
  EXPECT_TRUE(log.contains("Load Skin Success"));
  EXPECT_TRUE(log.contains("Switch Step:0"));
  EXPECT_TRUE(log.contains(QRegularExpression("btnTxt 3: Str:.+ Pos=\\d+,\\d+,\\d+,\\d+")));
  const int loadsBefore = log.count("Install Load Info");

  // The language list: open it on the selector, scroll it by one row with the wheel
  // (it shows four rows, inside its card) and pick its fourth row, now Japanese.
  const QRect selector = ControlRect("MAIN", "BUTTON_SEL");
  ClickAt(selector.center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !LanguageListWindow(setup).isEmpty(); }, kWaitMs)) << "no list";
  const int rowHeight = selector.height() - 4;
  const QPoint fourthRow(selector.left() + 40, selector.bottom() - 2 + 1 + 3 * rowHeight + rowHeight / 2);
  X({"mousemove", "--window", WizardWindow(), QString::number(fourthRow.x()), QString::number(fourthRow.y()),
     "click", "5"});
  ClickAt(fourthRow);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Log().count("Install Load Info") > loadsBefore; }, kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return LanguageListWindow(setup).isEmpty(); }, kWaitMs));

  Click("MAIN", "BUTTON_NEXT");
  ASSERT_TRUE(WaitForLog("Switch Step:1"));
  Click("FOLDER", "BUTTON_BACK");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Log().count("Switch Step:0") == 2; }, kWaitMs));
  Click("MAIN", "BUTTON_NEXT");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Log().count("Switch Step:1") == 2; }, kWaitMs));

  // Browse, cancelled: the destination stays. The chooser is found by its title, the
  // shortened destination, since a tooltip is a visible window too.
  Click("FOLDER", "BUTTON_BROWSE");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ChooserWindow().isEmpty(); }, kWaitMs)) << "no chooser";
  const QString chooser = ChooserWindow();
  // Pressed as the keyboard would, on the focused chooser. Aimed at the chooser with
  // --window, xdotool sends the release to that window only while it still has the
  // focus; once Escape has closed it, the release went astray, the server kept the
  // key down and repeated it into the next focused window (the uninstaller's).
  X({"windowfocus", "--sync", chooser});
  X({"key", "Escape"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return ChooserWindow().isEmpty(); }, kWaitMs)) << "the chooser stays";

  ASSERT_TRUE(ClickUntilLogged("MAIN", "BUTTON_NEXT", "Switch Step:3")) << Log().toStdString();
  log = Log();
  EXPECT_FALSE(log.contains("Lost:")) << log.toStdString();
  const QString destination = platform::ProgramFilesFolder() + kStartMenuFolder;
  EXPECT_TRUE(log.contains("Install Path:" + destination)) << log.toStdString();
  EXPECT_TRUE(QFileInfo(destination + "/Tarvik Wenlo").isExecutable());
  EXPECT_TRUE(QFileInfo::exists(destination + "/Lang/Japanese/Strings.xml"));
  platform::RegistryStore store;
  ASSERT_TRUE(RegisteredUninstaller(store).has_value());

  // Done starts the installed program with "true" and ends the wizard.
  Click("FINISH", "BUTTON_DONE");
  ASSERT_TRUE(setup->waitForFinished(kWaitMs));
  EXPECT_TRUE(WaitForBusWindow("true")) << "the installed program did not start with \"true\"";
  EXPECT_TRUE(ReadTestFile(destination + "/Tarvik Wenlo.log").contains("started"));
  EXPECT_TRUE(WaitForLog("Destory Setup"));

  // Run again: the registered uninstaller, the package's own, runs instead of the
  // wizard, and the installer waits until it ends. Its No leaves the installation be.
  QProcess* again = m_sandbox.StartProgram(m_package + "setup", {"debug"});
  ASSERT_TRUE(WaitForLog("Into Uninstall"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !UninstallerWindow().isEmpty(); }, kWaitMs))
      << "the uninstaller did not start";
  EXPECT_TRUE(WizardWindow().isEmpty());
  EXPECT_EQ(again->state(), QProcess::Running) << "the installer does not wait for the uninstaller";
  const QString list = platform::SystemFolder() + kUninstallListFile;
  const QRect no = UninstallerPlace(list, QStringLiteral("NO"));
  ASSERT_FALSE(no.isEmpty()) << "no place for No in " << list.toStdString();
  X({"mousemove", "--window", UninstallerWindow(), QString::number(no.center().x()),
     QString::number(no.center().y()), "click", "1"});
  EXPECT_TRUE(again->waitForFinished(kWaitMs)) << "the installer did not end with the uninstaller";
  EXPECT_TRUE(QFileInfo(destination + "/Tarvik Wenlo").isExecutable());
  EXPECT_TRUE(RegisteredUninstaller(store).has_value());
  platform::PostWindowClose("true");
}

TEST_F(SetupEndToEndTest, ARegisteredUninstallerThatCannotStartEndsTheInstallerWithAMessage) {
  platform::RegistryStore store;
  const QString uninstaller = platform::SystemFolder() + kUninstallerFile;  // not there
  ASSERT_TRUE(
      store.SetString(platform::RegRoot::LocalMachine, kProductUninstallKey, "UninstallString", uninstaller)
          .Ok());
  QProcess* setup = m_sandbox.StartProgram(m_package + "setup", {"debug"});
  ASSERT_TRUE(WaitForLog("Uninstall not started:"));

  // The message is the installer's one window; the wizard never shows.
  QString message;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const QStringList windows = VisibleWindowsOf(setup);
        message = windows.size() == 1 ? windows.first() : QString();
        return !message.isEmpty();
      },
      kWaitMs))
      << "no message";
  EXPECT_TRUE(WizardWindow().isEmpty());
  EXPECT_EQ(setup->state(), QProcess::Running) << "the installer did not wait for the message";
  X({"windowfocus", "--sync", message});
  X({"key", "Return"});
  ASSERT_TRUE(setup->waitForFinished(kWaitMs)) << "the installer stays";
  EXPECT_EQ(setup->exitCode(), 0);
  EXPECT_TRUE(WaitForLog("Destory Setup"));
  EXPECT_FALSE(Log().contains("Switch Step:1")) << Log().toStdString();

  // Nothing installed; the registration as it was.
  EXPECT_FALSE(QFileInfo::exists(platform::ProgramFilesFolder() + kStartMenuFolder));
  EXPECT_FALSE(QFileInfo::exists(platform::SystemFolder() + kUninstallListFile));
  QList<platform::RegValue> values;
  ASSERT_TRUE(store.ListValues(platform::RegRoot::LocalMachine, kProductUninstallKey, &values).Ok());
  ASSERT_EQ(values.size(), 1);
  EXPECT_EQ(values[0].stringData, uninstaller);
}

TEST_F(SetupEndToEndTest, EscapeAndEnterLeaveTheWizardOnItsStep) {
  QProcess* setup = StartWizard();
  PressClosingKeys();
  // The next click is handled after the keys: the wizard is still there, on step 0.
  Click("MAIN", "BUTTON_NEXT");
  ASSERT_TRUE(WaitForLog("Switch Step:1"));
  EXPECT_EQ(Log().count("Switch Step:"), 2) << Log().toStdString();

  PressClosingKeys();
  // The keys do reach the program: Escape closes the folder chooser.
  Click("FOLDER", "BUTTON_BROWSE");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ChooserWindow().isEmpty(); }, kWaitMs)) << "no chooser";
  X({"windowfocus", "--sync", ChooserWindow()});
  X({"key", "Escape"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return ChooserWindow().isEmpty(); }, kWaitMs)) << "the chooser stays";
  EXPECT_EQ(Log().count("Switch Step:"), 2) << "Enter started the installation";
  EXPECT_EQ(setup->state(), QProcess::Running);
  // Looked for until found: a search that walks the window tree while the chooser's
  // window is being destroyed can come back empty once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !WizardWindow().isEmpty(); }, kWaitMs));
  ExpectNothingInstalled();
}

TEST_F(SetupEndToEndTest, QuitEndsTheWizardOnTheFirstTwoStepsWithoutChanges) {
  for (const bool onFolderStep : {false, true}) {
    SCOPED_TRACE(onFolderStep ? "step 1" : "step 0");
    QProcess* setup = StartWizard();
    if (onFolderStep) {
      const int before = Log().count("Switch Step:1");
      Click("MAIN", "BUTTON_NEXT");
      ASSERT_TRUE(QTest::qWaitFor([&] { return Log().count("Switch Step:1") > before; }, kWaitMs));
    }
    Click("MAIN", "BUTTON_QUIT");
    ASSERT_TRUE(setup->waitForFinished(kWaitMs)) << "the wizard stays";
    EXPECT_EQ(setup->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(setup->exitCode(), 0);
    EXPECT_TRUE(WizardWindow().isEmpty());
    ExpectNothingInstalled();
  }
}

}  // namespace
