// The suite's programs on a Wayland desktop: weston inside the test's X server
// (WestonScreen), the programs on Qt's Wayland platform. Windows are found and checked on
// the pixels weston shows, since Wayland windows are no X windows.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>

#include "common/ProductNames.h"
#include "common/ProgramNames.h"
#include "common/platform/bus/WindowDirectory.h"
#include "skin/SkinFolders.h"
#include "skin/SkinKeys.h"
#include "tests/e2e/DemoSite.h"
#include "tests/e2e/E2eSandbox.h"
#include "tests/e2e/SkinControls.h"
#include "tests/e2e/WestonScreen.h"
#include "tests/support/QtPrinters.h"

namespace {

constexpr int kWaitMs = 30000;
constexpr int kStartMs = 60000;
const QString kMainTitle = kMainWindowTitle.toString();
const QString kStartingTitle = QStringLiteral("Tarvik BUSY_DLG");
const QString kPopupTitle = QStringLiteral("Tarvik WARN_DLG");
const QString kSkinFolder = ResolutionFolder(WestonScreen::kOutput.width());

// Whether SHOWN, a control's place on the screen, looks like its hover picture OVER
// rather than its normal one: of the pixels where the two pictures differ, more match
// OVER. (The caption and weston's pointer lie on top of both.)
bool ShowsHover(const QImage& shown, const QImage& normal, const QImage& over) {
  int likeOver = 0;
  int likeNormal = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (NearColour(normal.pixelColor(x, y), over.pixelColor(x, y))) {
        continue;
      }
      likeOver += NearColour(shown.pixelColor(x, y), over.pixelColor(x, y)) ? 1 : 0;
      likeNormal += NearColour(shown.pixelColor(x, y), normal.pixelColor(x, y)) ? 1 : 0;
    }
  }
  return likeOver > likeNormal;
}

// How many of the pixels in the first three rows and columns of MENU differ from SCREEN
// with MENU's top-left corner at AT: its edges differ from the window around it.
int EdgeMismatch(const QImage& screen, const QImage& menu, QPoint at) {
  int wrong = 0;
  for (int y = 0; y < menu.height(); ++y) {
    for (int x = 0; x < menu.width(); ++x) {
      if (x < 3 || y < 3) {
        wrong += NearColour(screen.pixelColor(at + QPoint(x, y)), menu.pixelColor(x, y)) ? 0 : 1;
      }
    }
  }
  return wrong;
}

class WaylandEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WestonScreen::Available()) {
      GTEST_SKIP() << "weston is not installed (scripts/install-deps.sh)";
    }
    ASSERT_TRUE(m_sandbox.Start(WestonScreen::XScreen())) << m_sandbox.ErrorString().toStdString();
    ASSERT_TRUE(m_weston.Start()) << m_weston.ErrorString().toStdString();
  }

  // Starts the main program on the demo site; true once its start has ended and its
  // window stands still on screen, at m_place.
  bool StartMain() {
    if (!m_site.StartFor(m_sandbox)) {
      ADD_FAILURE() << "cannot lay out the program folder on the demo site (build program-folder demo-site)";
      return false;
    }
    m_main = m_sandbox.StartProgram(m_sandbox.ProgramFolder() + kMainProgramFile.toString());
    // Listed while the start runs, which follows the first paint; gone once it has ended.
    if (!QTest::qWaitFor([] { return platform::WindowExists(kMainTitle); }, kWaitMs) ||
        !QTest::qWaitFor([] { return !platform::WindowExists(kStartingTitle); }, kStartMs)) {
      ADD_FAILURE() << "the main program did not start on Wayland";
      return false;
    }
    m_place = m_weston.SettledWindows();
    return m_place.isValid();
  }

  QString MainSkin(const QString& file) const {
    return m_sandbox.ProgramFolder() + QStringLiteral("Skins/") + kSkinFolder + '/' + file;
  }
  QRect MainControl(QStringView key) const {
    return ControlRect(MainSkin(QStringLiteral("Buttons.xml")), skinkey::kSectionMain, key);
  }

  // Clicks the main window's button KEY once it shows its hover picture: then weston has
  // given the window the pointer at the button, and the press goes where it belongs.
  bool ClickMainButton(QStringView key) const {
    const QRect button = MainControl(key);
    const QImage normal(MainSkin(QStringLiteral("MainNormal.jpg")));
    const QImage over(MainSkin(QStringLiteral("MainOver.jpg")));
    if (!button.isValid() || normal.isNull() || over.isNull()) {
      ADD_FAILURE() << "no button " << key.toString().toStdString() << " in the skin";
      return false;
    }
    const auto hovered = [&] {
      return ShowsHover(m_weston.Grab().copy(button.translated(m_place.topLeft())), normal.copy(button),
                        over.copy(button));
    };
    // A move that was lost on its way is made again; one that was seen is never repeated.
    for (int attempt = 0; attempt < 3; ++attempt) {
      m_weston.PointAt(m_place.topLeft() + button.center());
      if (QTest::qWaitFor(hovered, kWaitMs / 3)) {
        m_weston.Press();
        return true;
      }
    }
    Keep(m_weston.Grab(), QStringLiteral("no-hover"));
    ADD_FAILURE() << "the button " << key.toString().toStdString() << " never showed its hover picture";
    return false;
  }

  // Keeps a screenshot where the screenshots of the build go, to be looked at, beside
  // (not over) those of the screenshot program's Wayland scenes.
  void Keep(const QImage& screen, const QString& name) const {
    const QString folder = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR", m_sandbox.Root());
    QDir().mkpath(folder);
    screen.save(folder + QStringLiteral("/wayland-test-") + name + QStringLiteral(".png"));
  }

  E2eSandbox m_sandbox;
  WestonScreen m_weston{m_sandbox};
  DemoSite m_site;
  QProcess* m_main = nullptr;
  QRect m_place;
};

TEST_F(WaylandEndToEndTest, MainWindowIsShapedItsMenuOpensUnderTheButtonAndItsVersionPopupComesAndGoes) {
  ASSERT_TRUE(StartMain());
  const QImage normal(MainSkin(QStringLiteral("MainNormal.jpg")));
  ASSERT_FALSE(normal.isNull());
  const QImage closed = m_weston.Grab();
  Keep(closed, QStringLiteral("main"));
  ASSERT_EQ(m_place.size(), normal.size()) << "the window on screen is not the skin's window";

  // The shape's rounded corners show the desktop; the edges between them are the window.
  for (const QPoint corner :
       {m_place.topLeft(), m_place.topRight(), m_place.bottomLeft(), m_place.bottomRight()}) {
    EXPECT_TRUE(NearColour(closed.pixelColor(corner), WestonScreen::kDesktop))
        << "a square corner at " << corner.x() << "," << corner.y();
  }
  EXPECT_FALSE(NearColour(closed.pixelColor(m_place.center().x(), m_place.top()), WestonScreen::kDesktop));
  EXPECT_FALSE(NearColour(closed.pixelColor(m_place.left(), m_place.center().y()), WestonScreen::kDesktop));

  // The settings menu opens with its top-left corner at the settings button's bottom-left:
  // where the menu's edges match the screen best, near where they belong.
  const QRect button = MainControl(skinkey::kButtonSetting);
  ASSERT_TRUE(ClickMainButton(skinkey::kButtonSetting));
  const QImage menu(MainSkin(QStringLiteral("MenuNormal.jpg")));
  ASSERT_FALSE(menu.isNull());
  const QPoint expected = m_place.topLeft() + QPoint(button.left(), button.bottom() + 1);
  QPoint best;
  int bestWrong = INT_MAX;
  const int samples = 3 * (menu.width() + menu.height());
  (void)QTest::qWaitFor(
      [&] {
        const QImage screen = m_weston.Grab();
        for (int dy = -6; dy <= 6; ++dy) {
          for (int dx = -6; dx <= 6; ++dx) {
            const int wrong = EdgeMismatch(screen, menu, expected + QPoint(dx, dy));
            const bool nearer = qAbs(dx) + qAbs(dy) < qAbs(best.x()) + qAbs(best.y());
            if (wrong < bestWrong || (wrong == bestWrong && nearer)) {
              bestWrong = wrong;
              best = QPoint(dx, dy);
            }
          }
        }
        return bestWrong < samples / 10;
      },
      kWaitMs);
  Keep(m_weston.Grab(), QStringLiteral("menu"));
  ASSERT_LT(bestWrong, samples / 10) << "no settings menu near the settings button";
  EXPECT_LE(qAbs(best.x()), 3) << "the menu is " << best.x() << " pixels beside the button";
  EXPECT_LE(qAbs(best.y()), 3) << "the menu is " << best.y() << " pixels off below the button";

  // Its first item shows the version in a message popup, which the compositor puts over
  // the main window; closed, it leaves the main window as it was.
  m_weston.PointAt(expected + best + QPoint(40, 13));
  m_weston.Press();
  ASSERT_TRUE(QTest::qWaitFor([] { return platform::WindowExists(kPopupTitle); }, kWaitMs))
      << "the menu's first item opened no popup";
  const auto popupShown = [&] {
    return ShareLike(m_weston.Grab().copy(m_place), closed.copy(m_place)) < 0.95;
  };
  EXPECT_TRUE(QTest::qWaitFor(popupShown, kWaitMs)) << "the version popup is not on screen";
  Keep(m_weston.Grab(), QStringLiteral("version"));
  ASSERT_TRUE(platform::PostWindowClose(kPopupTitle));
  EXPECT_TRUE(QTest::qWaitFor([] { return !platform::WindowExists(kPopupTitle); }, kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return ShareLike(m_weston.Grab().copy(m_place), closed.copy(m_place)) > 0.99; }, kWaitMs))
      << "the popup left something behind";

  ASSERT_TRUE(platform::PostWindowClose(kMainTitle));
  EXPECT_TRUE(m_main->waitForFinished(kWaitMs)) << "Close over the bus did not end the program";
}

// Minimise hands the window to the compositor, which takes it off the screen. weston 10
// offers no XDG activation, so nothing brings a minimised window back there: Activate
// over the bus and a second start are taken and the window stays where the compositor
// keeps it (on desktops with the protocol the token brings it forward). The program goes
// on answering: Close over the bus ends it.
TEST_F(WaylandEndToEndTest, MinimiseTakesTheWindowOffTheScreenAndTheBusStillReachesIt) {
  ASSERT_TRUE(StartMain());
  ASSERT_TRUE(ClickMainButton(skinkey::kButtonMin));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !WestonScreen::Windows(m_weston.Grab()).isValid(); }, kWaitMs))
      << "the minimise button left the window on screen";
  EXPECT_TRUE(platform::PostWindowActivate(kMainTitle));
  EXPECT_TRUE(platform::PostWindowActivate(kMainTitle, QStringLiteral("token-of-no-compositor")));
  // A second start, with the token a launcher would give it, asks the window to come
  // forward and ends; the first program goes on.
  qputenv("XDG_ACTIVATION_TOKEN", "token-of-no-compositor");
  QProcess* second = m_sandbox.StartProgram(m_sandbox.ProgramFolder() + kMainProgramFile.toString());
  qunsetenv("XDG_ACTIVATION_TOKEN");
  EXPECT_TRUE(second->waitForFinished(kWaitMs)) << "the second start did not end";
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(m_main->state(), QProcess::Running);
  ASSERT_TRUE(platform::PostWindowClose(kMainTitle));
  EXPECT_TRUE(m_main->waitForFinished(kWaitMs)) << "Close over the bus did not end the minimised program";
  EXPECT_EQ(m_main->exitStatus(), QProcess::NormalExit);
}

// The installer's wizard and the uninstaller open on their first page: a window of the
// first page's picture's size that shows that picture (but for its texts and buttons).
TEST_F(WaylandEndToEndTest, InstallerAndUninstallerShowTheirFirstPage) {
  const QString package = m_sandbox.Root() + QStringLiteral("package/");
  ASSERT_TRUE(CopyFolderTree(qEnvironmentVariable("TARVIK_SETUP_PACKAGE"), package))
      << "build program-folder";
  const QString unist = package + kPackageUninstallFolder;
  const QString uninstaller = m_sandbox.Root() + QStringLiteral("unist/");
  ASSERT_TRUE(QDir().mkpath(uninstaller));
  ASSERT_TRUE(QFile::copy(unist + kUninstallerFile, uninstaller + kUninstallerFile));
  ASSERT_TRUE(
      QFile::copy(unist + QStringLiteral("Lang/EN/") + kUninstallListFile, uninstaller + kUninstallListFile));
  qputenv("LANG", "en_US.UTF-8");

  struct Program {
    const char* name;
    QString file;
    QString firstPage;
  };
  const Program programs[] = {
      {"installer", package + QStringLiteral("setup"),
       package + QStringLiteral("Skins/") + kSkinFolder + QStringLiteral("/SetupMainNormal.jpg")},
      {"uninstaller", uninstaller + kUninstallerFile, QStringLiteral(TARVIK_UNINSTALLER_FIRST_PAGE)},
  };
  for (const Program& program : programs) {
    SCOPED_TRACE(program.name);
    const QImage page(program.firstPage);
    ASSERT_FALSE(page.isNull()) << qPrintable(program.firstPage);
    QProcess* process = m_sandbox.StartProgram(program.file);
    const QRect place = m_weston.SettledWindows();
    const QImage shown = m_weston.Grab();
    Keep(shown, QLatin1String(program.name));
    EXPECT_EQ(place.size(), page.size()) << "not the first page's window";
    EXPECT_GT(ShareLike(shown.copy(place), page), 0.7) << "the window does not show the first page";
    E2eSandbox::End(*process);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !WestonScreen::Windows(m_weston.Grab()).isValid(); }, kWaitMs));
  }
}

}  // namespace
