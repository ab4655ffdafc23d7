// Screenshots of every window of the suite's programs, in several languages and at each
// skin resolution, for people to look at: the real programs on a private X server in a
// sandbox (some scenes on weston inside it, or at twice the density), the demo site on
// loopback. Each scene waits for what it shows (a window on screen, the end of the start,
// a log line, a request to the site) and for the screen to come to rest, then saves the
// whole screen as a PNG in the folder that TARVIK_SCREENSHOT_DIR names. A scene that
// cannot reach its state fails.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <utility>

#include "app/core/InstallState.h"
#include "common/DataFolderPath.h"
#include "common/ProductNames.h"
#include "common/ProgramNames.h"
#include "common/SetupLog.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "common/platform/bus/WindowDirectory.h"
#include "tests/e2e/DemoSite.h"
#include "tests/e2e/E2eSandbox.h"
#include "tests/e2e/ScreenshotScreen.h"
#include "tests/e2e/SkinControls.h"
#include "tests/e2e/WestonScreen.h"

namespace {

constexpr int kWaitMs = 30000;
const QString kMainTitle = kMainWindowTitle.toString();
// Listed in the window directory while the main program's start runs.
const QString kStartingTitle = QStringLiteral("Tarvik BUSY_DLG");
const QString kPopupTitle = QStringLiteral("Tarvik WARN_DLG");
const QString kWizardTitle = QStringLiteral("Tarvik Wenlo Setup");
// The uninstaller's window carries its program file's name.
const QString kUninstallerTitle = QString::fromLatin1(kUninstallerFile);
// Far from every window, so that nothing shows its hover look by accident.
const QPoint kPointerAway(0, 0);

// An X screen size and the skin resolution folder it selects.
struct Screen {
  const char* size;
  const char* folder;
};
const Screen kScreens[] = {{"1366x768", "960x540"}, {"1920x1080", "1366x768"}, {"2560x1440", "1920x1080"}};

QString Env(const char* name) { return qEnvironmentVariable(name); }

QString OutFolder() {
  const QString folder = Env("TARVIK_SCREENSHOT_DIR");
  return folder.isEmpty() ? QDir::currentPath() + QStringLiteral("/screenshots") : folder;
}

// One sandbox with its X screen: a group of scenes at one screen size.
class Stage {
 public:
  explicit Stage(const Screen& screen) : m_screen(m_sandbox, OutFolder()), m_folder(screen.folder) {
    m_started = m_sandbox.Start(QString::fromLatin1(screen.size) + QStringLiteral("x24"));
  }
  bool Started() const { return m_started; }
  std::string Error() const { return m_sandbox.ErrorString().toStdString(); }
  E2eSandbox& Sandbox() { return m_sandbox; }
  const ScreenshotScreen& Screen() const { return m_screen; }
  ScreenshotScreen& Screen() { return m_screen; }
  const QString& Folder() const { return m_folder; }

 private:
  E2eSandbox m_sandbox;
  ScreenshotScreen m_screen;
  QString m_folder;
  bool m_started = false;
};

// Whether a request for TARGET has come to SITE.
bool Requested(const DemoSite& site, const QByteArray& target) {
  const QByteArray line = "GET " + target + ' ';
  for (const QByteArray& request : site.Requests()) {
    if (request.startsWith(line)) {
      return true;
    }
  }
  return false;
}

// While STALLED, every picture of SITE stops half-way: the headers and half the body
// come, then nothing more. (A picture that sends nothing shows no busy popup: it
// appears with the first progress.)
void StallPictures(DemoSite& site, bool stalled) {
  for (const QByteArray& target : site.Targets()) {
    if (!target.startsWith("/pictures/")) {
      continue;
    }
    if (!stalled) {
      site.Restore(target);
      continue;
    }
    HttpReply half;
    half.body = site.Body(target);
    half.stallAfter = half.body.size() / 2;
    site.Answer(target, half);
  }
}

// The main program in a stage, its program folder a copy of the build's pointed at a
// loopback copy of the demo site.
class MainProgramStage : public Stage {
 public:
  using Stage::Stage;

  // Copies the program folder in and serves the demo site for it.
  bool PrepareWithSite() { return m_site.StartFor(Sandbox()); }
  // The same with the site gone: every download fails.
  bool PrepareWithoutSite() {
    if (!PrepareWithSite()) {
      return false;
    }
    m_site.Stop();
    return true;
  }
  DemoSite& Site() { return m_site; }
  QString Buttons() { return Sandbox().ProgramFolder() + "Skins/" + Folder() + "/Buttons.xml"; }

  // Starts the main program; true once its window is on screen.
  bool StartMain(const QStringList& args) {
    m_main = Sandbox().StartProgram(Sandbox().ProgramFolder() + kMainProgramFile.toString(), args);
    return Screen().WaitForWindow(kMainTitle);
  }
  // The same on a Wayland compositor, where the window is found in the window directory.
  bool StartMainOnWayland(const QStringList& args) {
    m_main = Sandbox().StartProgram(Sandbox().ProgramFolder() + kMainProgramFile.toString(), args);
    return QTest::qWaitFor([] { return platform::WindowExists(kMainTitle); }, kWaitMs);
  }
  // True once the start (downloads, catalog, panel and its pictures) has ended. The window
  // lists the starting title before it shows, and drops it when the start has run.
  bool WaitStarted() {
    return QTest::qWaitFor([] { return !platform::WindowExists(kStartingTitle); }, kWaitMs);
  }
  // Asks the main window to close and waits until the program has ended; a program that
  // does not end in time is ended by its process group.
  void CloseMain() {
    if (m_main == nullptr) {
      return;
    }
    platform::PostWindowClose(kMainTitle);
    if (!m_main->waitForFinished(kWaitMs)) {
      ADD_FAILURE() << "the main program did not end on Close";
    }
    E2eSandbox::End(*m_main);
    m_main = nullptr;
  }
  void EndMain() {
    if (m_main != nullptr) {
      E2eSandbox::End(*m_main);
      m_main = nullptr;
    }
  }
  void ClickControl(QStringView section, QStringView key) {
    Screen().ClickIn(kMainTitle, ControlCentre(Buttons(), section, key));
  }

 private:
  DemoSite m_site;
  QProcess* m_main = nullptr;
};

// Registers the software of catalog device NAME as installed in VERSION, so that the
// panel lists it; an empty VERSION takes the registration away again.
void RegisterInstalled(const QString& name, const QString& version) {
  platform::RegistryStore store;
  const QString key = QString::fromUtf16(kUninstallKey) + '\\' + name;
  if (version.isEmpty()) {
    ASSERT_TRUE(store.DeleteTree(platform::RegRoot::LocalMachine, key).Ok());
    return;
  }
  ASSERT_TRUE(
      store.SetString(platform::RegRoot::LocalMachine, key, QStringLiteral("DisplayName"), name).Ok());
  ASSERT_TRUE(
      store.SetString(platform::RegRoot::LocalMachine, key, QStringLiteral("DisplayVersion"), version).Ok());
}

// The main window in each language at each resolution. Scene names are
// "<folder>_<language>", so that one scene can be picked with a filter.
class MainWindowScreenshot : public ::testing::TestWithParam<std::tuple<int, const char*>> {};

TEST_P(MainWindowScreenshot, ShowsTheStartedWindow) {
  const Screen& screen = kScreens[std::get<0>(GetParam())];
  const QString language = QString::fromLatin1(std::get<1>(GetParam()));
  MainProgramStage stage(screen);
  ASSERT_TRUE(stage.Started()) << stage.Error();
  ASSERT_TRUE(stage.PrepareWithSite());
  ASSERT_TRUE(stage.StartMain({language})) << "no main window";
  ASSERT_TRUE(stage.WaitStarted()) << "the start did not end";
  EXPECT_TRUE(stage.Screen().Shoot(QStringLiteral("main-%1-%2").arg(stage.Folder(), language)));
  stage.CloseMain();
}

INSTANTIATE_TEST_SUITE_P(Screens, MainWindowScreenshot,
                         ::testing::Combine(::testing::Range(0, 3),
                                            ::testing::Values("en", "japan", "thailand", "russian")),
                         [](const ::testing::TestParamInfo<MainWindowScreenshot::ParamType>& scene) {
                           return std::string(kScreens[std::get<0>(scene.param)].folder) + '_' +
                                  std::get<1>(scene.param);
                         });

// The settings menu open, then the version popup chosen from its first item.
TEST(Screenshots, SettingsMenuAndVersionPopup) {
  for (int s = 0; s < 2; ++s) {
    MainProgramStage stage(kScreens[s]);
    ASSERT_TRUE(stage.Started()) << stage.Error();
    ASSERT_TRUE(stage.PrepareWithSite());
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("japan")}) {
      SCOPED_TRACE(qPrintable(stage.Folder() + ' ' + language));
      ASSERT_TRUE(stage.StartMain({language}));
      ASSERT_TRUE(stage.WaitStarted());
      const ScreenshotScreen& screen = stage.Screen();
      const QImage closed = screen.SteadyScreen();
      const QRect setting = ControlRect(stage.Buttons(), u"MAIN", u"BUTTON_SETTING");
      ASSERT_FALSE(setting.isEmpty());
      screen.ClickIn(kMainTitle, setting.center());
      EXPECT_TRUE(
          screen.Save(screen.SteadyScreenOtherThan(closed), "menu-" + stage.Folder() + '-' + language))
          << "the menu did not open";
      // The first item shows the version; items start one pixel below the button.
      screen.ClickIn(kMainTitle, QPoint(setting.left() + 40, setting.bottom() + 1 + 1 + 12));
      ASSERT_TRUE(screen.WaitForWindow(kPopupTitle)) << "no version popup";
      EXPECT_TRUE(screen.Shoot("version-" + stage.Folder() + '-' + language));
      platform::PostWindowClose(kPopupTitle);
      EXPECT_TRUE(screen.WaitForNoWindow(kPopupTitle));
      stage.CloseMain();
    }
  }
}

// The download failure popup: the catalog addresses lead nowhere.
TEST(Screenshots, DownloadFailurePopup) {
  MainProgramStage stage(kScreens[0]);
  ASSERT_TRUE(stage.Started()) << stage.Error();
  ASSERT_TRUE(stage.PrepareWithoutSite());
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("japan"), QStringLiteral("russian"),
                                  QStringLiteral("thailand")}) {
    ASSERT_TRUE(stage.StartMain({language}));
    ASSERT_TRUE(stage.Screen().WaitForWindow(kPopupTitle)) << "no failure popup in " << qPrintable(language);
    EXPECT_TRUE(stage.Screen().Shoot("download-failure-960x540-" + language));
    stage.CloseMain();
  }
}

// The widget gallery: real skinned windows of the toolkit with the buttons in each state,
// the list popup with a sub-list, the slider and the popups.
TEST(Screenshots, WidgetGallery) {
  const char* const scenes[] = {"buttons-normal",
                                "buttons-hover",
                                "buttons-pressed",
                                "buttons-disabled",
                                "buttons-toggled",
                                "menu",
                                "warn",
                                "warn-ok",
                                "busy",
                                "japan:buttons-normal",
                                "japan:menu",
                                "japan:warn",
                                "thailand:warn-ok"};
  for (const Screen& size : kScreens) {
    Stage stage(size);
    ASSERT_TRUE(stage.Started()) << stage.Error();
    stage.Screen().MovePointer(kPointerAway);
    for (const char* entry : scenes) {
      const QString text = QString::fromLatin1(entry);
      const QString language = text.contains(':') ? text.section(':', 0, 0) : QStringLiteral("en");
      const QString scene = text.section(':', -1);
      SCOPED_TRACE(qPrintable(stage.Folder() + ' ' + text));
      const QString ready = stage.Sandbox().Root() + QStringLiteral("gallery-ready");
      QFile::remove(ready);
      qputenv("TARVIK_GALLERY_READY_FILE", QFile::encodeName(ready));
      QProcess* gallery = stage.Sandbox().StartProgram(Env("TARVIK_GALLERY"), {scene, language});
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return QFileInfo(ready).size() > 0 || gallery->state() == QProcess::NotRunning; }, kWaitMs));
      ASSERT_GT(QFileInfo(ready).size(), 0) << "the scene did not show";
      EXPECT_TRUE(
          stage.Screen().Shoot(QStringLiteral("gallery-%1-%2-%3").arg(stage.Folder(), scene, language)));
      E2eSandbox::End(*gallery);
    }
  }
}

// The installer, run from a copy of the package the build lays out.
class SetupStage : public Stage {
 public:
  using Stage::Stage;

  // A copy of the package, with FILLERFILES small files more when asked, so that copying
  // lasts long enough to be caught half-way.
  bool PreparePackage(int fillerFiles) {
    m_package = Sandbox().Root() + QStringLiteral("package/");
    if (!CopyFolderTree(Env("TARVIK_SETUP_PACKAGE"), m_package)) {
      return false;
    }
    const QString filler = m_package + QStringLiteral("Setup/File/Filler/");
    QDir().mkpath(filler);
    const QByteArray block(16384, '\0');
    for (int i = 0; i < fillerFiles; ++i) {
      if (!WriteTestFile(filler + QString::number(i), block)) {
        return false;
      }
    }
    return true;
  }
  QString Buttons() const { return m_package + "Lang/EN/Skins/" + Folder() + "/Buttons.xml"; }
  // Starts the wizard under LOCALE; true once its window is on screen.
  QProcess* StartWizard(const QByteArray& locale, const QStringList& args) {
    qputenv("LANG", locale);
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    QProcess* setup = Sandbox().StartProgram(m_package + "setup", args);
    return Screen().WaitForWindow(kWizardTitle) ? setup : nullptr;
  }
  void Click(QStringView section, QStringView key) const {
    Screen().ClickIn(kWizardTitle, ControlCentre(Buttons(), section, key));
  }
  // The installer's trace in debug mode (UTF-16 on the desktop).
  static QString Log() {
    const QByteArray bytes = ReadTestFile(platform::DesktopFolder() + kSetupLogFileName);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
  }
  static bool WaitForLog(const std::function<bool(const QString&)>& seen) {
    return QTest::qWaitFor([&] { return seen(Log()); }, kWaitMs);
  }

 private:
  QString m_package;
};

// The wizard's four steps at each resolution (English): the copying step is caught once a
// few hundred filler files are copied, by holding the installer while the shot is taken.
TEST(Screenshots, SetupSteps) {
  const QRegularExpression fillerCopied(QStringLiteral("Dest:[^\\r\\n]*/Filler/"));
  for (const Screen& size : kScreens) {
    SetupStage stage(size);
    ASSERT_TRUE(stage.Started()) << stage.Error();
    ASSERT_TRUE(stage.PreparePackage(3000));
    const ScreenshotScreen& screen = stage.Screen();
    const QString prefix = "setup-" + stage.Folder();
    QProcess* setup = stage.StartWizard("en_US.UTF-8", {QStringLiteral("debug")});
    ASSERT_NE(setup, nullptr) << "no wizard window";
    ASSERT_TRUE(
        SetupStage::WaitForLog([](const QString& log) { return log.contains("Set Btn Status Success"); }));
    const QImage first = screen.SteadyScreen();
    EXPECT_TRUE(screen.Save(first, prefix + "-1-main"));
    stage.Click(u"MAIN", u"BUTTON_NEXT");
    ASSERT_TRUE(SetupStage::WaitForLog([](const QString& log) { return log.contains("Switch Step:1"); }));
    EXPECT_TRUE(screen.Save(screen.SteadyScreenOtherThan(first), prefix + "-2-folder"));
    stage.Click(u"MAIN", u"BUTTON_NEXT");
    ASSERT_TRUE(SetupStage::WaitForLog([&](const QString& log) { return log.count(fillerCopied) >= 300; }))
        << "the copying did not get under way";
    ::kill(static_cast<pid_t>(setup->processId()), SIGSTOP);
    const bool held = screen.Shoot(prefix + "-3-install");
    ::kill(static_cast<pid_t>(setup->processId()), SIGCONT);
    EXPECT_TRUE(held);
    ASSERT_TRUE(SetupStage::WaitForLog([](const QString& log) { return log.contains("Switch Step:3"); }))
        << "the copying did not end";
    EXPECT_TRUE(screen.Shoot(prefix + "-4-finish"));
  }
}

// The wizard's language list open, at each resolution in English, Japanese and Thai.
TEST(Screenshots, SetupLanguageList) {
  for (const Screen& size : kScreens) {
    for (const char* locale : {"en_US.UTF-8", "ja_JP.UTF-8", "th_TH.UTF-8"}) {
      SetupStage stage(size);
      ASSERT_TRUE(stage.Started()) << stage.Error();
      ASSERT_TRUE(stage.PreparePackage(0));
      ASSERT_NE(stage.StartWizard(locale, {}), nullptr) << "no wizard window";
      const QImage closed = stage.Screen().SteadyScreen();
      stage.Click(u"MAIN", u"BUTTON_SEL");
      const QString name = QString::fromLatin1(locale).section('_', 0, 0);
      EXPECT_TRUE(stage.Screen().Save(stage.Screen().SteadyScreenOtherThan(closed),
                                      "setup-" + stage.Folder() + "-list-" + name))
          << "the list did not open";
    }
  }
}

// Both pages of the uninstaller: the question, then (after Yes has removed nothing in the
// empty sandbox) the closing page with OK. It runs from a copy beside its list.
TEST(Screenshots, UninstallerPages) {
  Stage stage(kScreens[0]);
  ASSERT_TRUE(stage.Started()) << stage.Error();
  const ScreenshotScreen& screen = stage.Screen();
  const QString unist = Env("TARVIK_SETUP_PACKAGE") + '/' + kPackageUninstallFolder;
  for (const QString& language :
       {QStringLiteral("EN"), QStringLiteral("Japanese"), QStringLiteral("Thailand")}) {
    SCOPED_TRACE(qPrintable(language));
    const QString folder = stage.Sandbox().Root() + "unist-" + language + '/';
    const QString list = folder + kUninstallListFile;
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(unist + kUninstallerFile, folder + kUninstallerFile));
    ASSERT_TRUE(QFile::copy(unist + "Lang/" + language + '/' + kUninstallListFile, list));
    QProcess* uninstaller = stage.Sandbox().StartProgram(folder + kUninstallerFile);
    ASSERT_TRUE(screen.WaitForWindow(kUninstallerTitle));
    screen.MovePointer(QPoint(1300, 700));
    const QImage question = screen.SteadyScreen();
    EXPECT_TRUE(screen.Save(question, "uninstaller-confirm-" + language));
    screen.ClickIn(kUninstallerTitle, UninstallerPlace(list, QStringLiteral("YES")).center());
    screen.MovePointer(QPoint(1300, 700));
    EXPECT_TRUE(screen.Save(screen.SteadyScreenOtherThan(question), "uninstaller-closing-" + language))
        << "no closing page";
    const QRect ok = UninstallerClosingButton(list, screen.WindowWidth(kUninstallerTitle));
    screen.ClickIn(kUninstallerTitle, ok.center());
    EXPECT_TRUE(uninstaller->waitForFinished(kWaitMs)) << "OK did not end the uninstaller";
    E2eSandbox::End(*uninstaller);
  }
}

// The device panel at each resolution: two devices whose software is installed, the busy
// popup while their pictures load, every catalog device in debug mode, the firmware
// question, and the state after a failed package download.
TEST(Screenshots, DevicePanel) {
  for (const Screen& size : kScreens) {
    MainProgramStage stage(size);
    ASSERT_TRUE(stage.Started()) << stage.Error();
    ASSERT_TRUE(stage.PrepareWithSite());
    const ScreenshotScreen& screen = stage.Screen();
    const QString prefix = "panel-" + stage.Folder();
    screen.MovePointer(kPointerAway);

    // Two installed devices whose pictures stop half-way: the busy popup stays up, at the
    // progress of the first picture, until the panel's time for pictures has run out.
    RegisterInstalled(QStringLiteral("TarvikVelaM3"), QStringLiteral("1.1.0"));
    RegisterInstalled(QStringLiteral("TarvikOrraK7Pro"), QStringLiteral("3.1.0"));
    StallPictures(stage.Site(), true);
    ASSERT_TRUE(stage.StartMain({QStringLiteral("en")}));
    ASSERT_TRUE(screen.WaitForWindow(kPopupTitle)) << "no busy popup";
    EXPECT_TRUE(screen.Shoot(prefix + "-busy"));
    stage.EndMain();

    // The same with the pictures served.
    StallPictures(stage.Site(), false);
    ASSERT_TRUE(stage.StartMain({QStringLiteral("en")}));
    ASSERT_TRUE(stage.WaitStarted());
    EXPECT_TRUE(screen.Shoot(prefix + "-two-devices"));
    stage.CloseMain();
    // The status line in the scripts that set it widest or tallest.
    for (const char* language : {"japan", "thailand", "russian"}) {
      ASSERT_TRUE(stage.StartMain({QString::fromLatin1(language)}));
      ASSERT_TRUE(stage.WaitStarted());
      EXPECT_TRUE(screen.Shoot(prefix + "-two-devices-" + QString::fromLatin1(language)));
      stage.CloseMain();
    }

    // Every catalog device in debug mode, which reads the catalog already in the data
    // folder; the first is not installed.
    RegisterInstalled(QStringLiteral("TarvikVelaM3"), QString());
    const QString data = DataFolderPath();
    for (const char* file : {"/DeviceInfoList.csv", "/DeviceInfoList.csv.sig"}) {
      ASSERT_TRUE(WriteTestFile(data + QString::fromLatin1(file).mid(1), stage.Site().Body(file)));
    }
    ASSERT_TRUE(stage.StartMain({QStringLiteral("en"), QStringLiteral("debug")}));
    ASSERT_TRUE(stage.WaitStarted());
    EXPECT_TRUE(screen.Shoot(prefix + "-debug"));

    stage.ClickControl(u"DEVICE_LIST_DLG", u"BUTTON_FW_UPDATE");
    ASSERT_TRUE(screen.WaitForWindow(kPopupTitle)) << "no firmware question";
    EXPECT_TRUE(screen.Shoot(prefix + "-firmware-question"));
    platform::PostWindowClose(kPopupTitle);
    ASSERT_TRUE(screen.WaitForNoWindow(kPopupTitle));

    // The package is gone from the site: INSTALL ends in the download-failed state.
    screen.MovePointer(kPointerAway);
    const QImage before = screen.SteadyScreen();
    stage.Site().Answer("/packages/VelaM3.zip", HttpReply{404, {}, {}});
    stage.ClickControl(u"DEVICE_LIST_DLG", u"BUTTON_INSTALL");
    screen.MovePointer(kPointerAway);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Requested(stage.Site(), "/packages/VelaM3.zip"); }, kWaitMs))
        << "INSTALL did not ask for the package";
    EXPECT_TRUE(screen.Save(screen.SteadyScreenOtherThan(before), prefix + "-download-failed"));
    stage.Site().Restore("/packages/VelaM3.zip");
    stage.CloseMain();
  }
}

// The installer's and the uninstaller's first pages (English), each alone on the screen,
// as PREFIX-setup and PREFIX-uninstaller. The programs run from a copy of the package.
void ShootFirstPages(Stage& stage, const QString& prefix) {
  const ScreenshotScreen& screen = stage.Screen();
  const QString package = stage.Sandbox().Root() + QStringLiteral("first-pages/");
  ASSERT_TRUE(CopyFolderTree(Env("TARVIK_SETUP_PACKAGE"), package));
  const QString unist = package + kPackageUninstallFolder;
  const QString uninstaller = stage.Sandbox().Root() + QStringLiteral("first-pages-unist/");
  ASSERT_TRUE(QDir().mkpath(uninstaller));
  ASSERT_TRUE(QFile::copy(unist + kUninstallerFile, uninstaller + kUninstallerFile));
  ASSERT_TRUE(QFile::copy(unist + "Lang/EN/" + kUninstallListFile, uninstaller + kUninstallListFile));
  qputenv("LANG", "en_US.UTF-8");
  qunsetenv("LC_ALL");
  qunsetenv("LC_MESSAGES");
  const QImage empty = screen.SteadyScreen();
  const std::pair<QString, const char*> programs[] = {{package + "setup", "setup"},
                                                      {uninstaller + kUninstallerFile, "uninstaller"}};
  for (const auto& [program, name] : programs) {
    QProcess* process = stage.Sandbox().StartProgram(program);
    EXPECT_TRUE(screen.Save(screen.SteadyScreenOtherThan(empty), prefix + '-' + name))
        << "no " << name << " window";
    E2eSandbox::End(*process);
    EXPECT_TRUE(QTest::qWaitFor([&] { return DifferingShare(screen.Grab(), empty) < 0.01; }, kWaitMs))
        << "the " << name << " window stayed";
  }
}

// On Wayland (weston inside the X server, 1366x768: the 960x540 skin): the main window,
// its settings menu, the version popup, and the installer's and uninstaller's first pages.
TEST(Screenshots, Wayland) {
  if (!WestonScreen::Available()) {
    GTEST_SKIP() << "weston is not installed (scripts/install-deps.sh)";
  }
  const QByteArray xScreen = WestonScreen::XScreen().chopped(3).toLatin1();
  MainProgramStage stage({xScreen.constData(), "960x540"});
  ASSERT_TRUE(stage.Started()) << stage.Error();
  WestonScreen weston(stage.Sandbox());
  ASSERT_TRUE(weston.Start()) << weston.ErrorString().toStdString();
  stage.Screen().ShowOnly(QRect(QPoint(0, 0), WestonScreen::kOutput));
  const ScreenshotScreen& screen = stage.Screen();
  ASSERT_TRUE(stage.PrepareWithSite());
  ASSERT_TRUE(stage.StartMainOnWayland({QStringLiteral("en")})) << "no main window";
  ASSERT_TRUE(stage.WaitStarted());
  const QRect place = weston.SettledWindows();
  ASSERT_TRUE(place.isValid());
  const QImage closed = screen.SteadyScreen();
  EXPECT_TRUE(screen.Save(closed, QStringLiteral("wayland-main")));

  const QRect setting = ControlRect(stage.Buttons(), u"MAIN", u"BUTTON_SETTING");
  ASSERT_FALSE(setting.isEmpty());
  weston.PointAt(place.topLeft() + setting.center());
  weston.Press();
  const QImage menu = screen.SteadyScreenOtherThan(closed);
  EXPECT_TRUE(screen.Save(menu, QStringLiteral("wayland-menu"))) << "the menu did not open";
  // The first item shows the version; items start one pixel below the button.
  weston.PointAt(place.topLeft() + QPoint(setting.left() + 40, setting.bottom() + 1 + 1 + 12));
  weston.Press();
  ASSERT_TRUE(QTest::qWaitFor([] { return platform::WindowExists(kPopupTitle); }, kWaitMs))
      << "no version popup";
  EXPECT_TRUE(screen.Save(screen.SteadyScreenOtherThan(menu), QStringLiteral("wayland-version")));
  platform::PostWindowClose(kPopupTitle);
  EXPECT_TRUE(QTest::qWaitFor([] { return !platform::WindowExists(kPopupTitle); }, kWaitMs));
  stage.CloseMain();

  ShootFirstPages(stage, QStringLiteral("wayland"));
}

// At twice the density on X11 (QT_SCALE_FACTOR=2 on a 3840x2160 screen, 1920x1080 logical:
// the 1366x768 skin with its @2x pictures): the same windows as on Wayland, and the
// installer's language list open.
TEST(Screenshots, DoubleDensity) {
  // The programs inherit the test's environment; later scenes run at scale 1 again.
  struct DoubleScale {
    DoubleScale() { qputenv("QT_SCALE_FACTOR", "2"); }
    ~DoubleScale() { qunsetenv("QT_SCALE_FACTOR"); }
  } doubleScale;
  MainProgramStage stage({"3840x2160", "1366x768"});
  ASSERT_TRUE(stage.Started()) << stage.Error();
  const ScreenshotScreen& screen = stage.Screen();
  screen.MovePointer(kPointerAway);
  ASSERT_TRUE(stage.PrepareWithSite());
  ASSERT_TRUE(stage.StartMain({QStringLiteral("en")})) << "no main window";
  ASSERT_TRUE(stage.WaitStarted());
  const QImage closed = screen.SteadyScreen();
  EXPECT_TRUE(screen.Save(closed, QStringLiteral("2x-main")));

  // The window's own coordinates are device pixels: twice the skin's.
  const QRect setting = ControlRect(stage.Buttons(), u"MAIN", u"BUTTON_SETTING");
  ASSERT_FALSE(setting.isEmpty());
  screen.ClickIn(kMainTitle, setting.center() * 2);
  const QImage menu = screen.SteadyScreenOtherThan(closed);
  EXPECT_TRUE(screen.Save(menu, QStringLiteral("2x-menu"))) << "the menu did not open";
  screen.ClickIn(kMainTitle, QPoint(setting.left() + 40, setting.bottom() + 1 + 1 + 12) * 2);
  ASSERT_TRUE(screen.WaitForWindow(kPopupTitle)) << "no version popup";
  EXPECT_TRUE(screen.Shoot(QStringLiteral("2x-version")));
  platform::PostWindowClose(kPopupTitle);
  EXPECT_TRUE(screen.WaitForNoWindow(kPopupTitle));
  stage.CloseMain();

  screen.MovePointer(kPointerAway);
  ShootFirstPages(stage, QStringLiteral("2x"));

  // The installer's language list open, under its selector.
  const QString package = stage.Sandbox().Root() + QStringLiteral("2x-list/");
  ASSERT_TRUE(CopyFolderTree(Env("TARVIK_SETUP_PACKAGE"), package));
  const QImage empty = screen.SteadyScreen();
  QProcess* setup = stage.Sandbox().StartProgram(package + "setup");
  ASSERT_TRUE(screen.WaitForWindow(kWizardTitle)) << "no wizard window";
  const QImage wizard = screen.SteadyScreenOtherThan(empty);
  const QString buttons = package + "Lang/EN/Skins/" + stage.Folder() + "/Buttons.xml";
  screen.ClickIn(kWizardTitle, ControlCentre(buttons, u"MAIN", u"BUTTON_SEL") * 2);
  EXPECT_TRUE(screen.Save(screen.SteadyScreenOtherThan(wizard), QStringLiteral("2x-setup-list")))
      << "the list did not open";
  E2eSandbox::End(*setup);
}

}  // namespace
