// The main program on a Wayland desktop: weston runs as a window of the test's private X
// server (its X11 backend), so that a screenshot of that server shows what the Wayland
// compositor shows, and the program runs with Qt's Wayland platform on it. The desktop
// behind the windows is one plain colour, which tells the window's own pixels apart.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "common/ProgramNames.h"
#include "common/platform/bus/WindowDirectory.h"
#include "skin/SkinFolders.h"
#include "skin/SkinKeys.h"
#include "tests/e2e/DemoSite.h"
#include "tests/e2e/E2eSandbox.h"
#include "tests/e2e/SkinControls.h"
#include "tests/support/QtPrinters.h"

namespace {

constexpr int kWaitMs = 30000;
constexpr int kStartMs = 60000;
const QString kSocket = QStringLiteral("wl-tarvik");
const QString kStartingTitle = QStringLiteral("Tarvik BUSY_DLG");
// The compositor's output; Qt sizes the screen, and so picks the skin folder, from it.
constexpr int kOutputWidth = 1366;
constexpr int kOutputHeight = 768;
// Rows of the X screen below weston's window. weston's X11 backend moves its pointer by
// the difference between X motion events, and takes an absolute place only when the
// pointer enters its window; a pointer that was inside the window before weston mapped
// it, or that was stopped at the screen's edge, leaves weston's pointer elsewhere than
// X's. Every pointer move therefore starts out here and enters the window anew.
constexpr int kStripBelowOutput = 16;
const QPoint kOutsideOutput(kOutputWidth / 2, kOutputHeight + kStripBelowOutput / 2);
const QColor kDesktop(0, 0xCC, 0);
// JPEG pictures and scaling leave colours this far off.
constexpr int kTolerance = 40;

bool Near(QColor a, QColor b) {
  return qAbs(a.red() - b.red()) <= kTolerance && qAbs(a.green() - b.green()) <= kTolerance &&
         qAbs(a.blue() - b.blue()) <= kTolerance;
}

// The rectangle of the rows and columns of the output that have more than a pointer's
// width of pixels that are not the desktop's colour: the window, without the pointer
// the compositor draws.
QRect NotDesktop(const QImage& screen) {
  constexpr int kMoreThanPointer = 40;
  QList<int> rows(kOutputHeight, 0);
  QList<int> columns(kOutputWidth, 0);
  for (int y = 0; y < qMin(screen.height(), kOutputHeight); ++y) {
    for (int x = 0; x < qMin(screen.width(), kOutputWidth); ++x) {
      if (!Near(screen.pixelColor(x, y), kDesktop)) {
        ++rows[y];
        ++columns[x];
      }
    }
  }
  const auto first = [](const QList<int>& counts) {
    return int(std::find_if(counts.begin(), counts.end(), [](int n) { return n > kMoreThanPointer; }) -
               counts.begin());
  };
  const auto last = [](const QList<int>& counts) {
    return int(counts.rend() -
               std::find_if(counts.rbegin(), counts.rend(), [](int n) { return n > kMoreThanPointer; })) -
           1;
  };
  return QRect(QPoint(first(columns), first(rows)), QPoint(last(columns), last(rows)));
}

// Whether SHOWN, a control's place on the screen, looks like its hover picture OVER
// rather than its normal one: of the pixels where the two pictures differ, more match
// OVER. (The caption and weston's pointer lie on top of both.)
bool ShowsHover(const QImage& shown, const QImage& normal, const QImage& over) {
  int likeOver = 0;
  int likeNormal = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (Near(normal.pixelColor(x, y), over.pixelColor(x, y))) {
        continue;
      }
      likeOver += Near(shown.pixelColor(x, y), over.pixelColor(x, y)) ? 1 : 0;
      likeNormal += Near(shown.pixelColor(x, y), normal.pixelColor(x, y)) ? 1 : 0;
    }
  }
  return likeOver > likeNormal;
}

class WaylandEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (WestonProgram().isEmpty()) {
      GTEST_SKIP() << "weston is not installed (scripts/install-deps.sh)";
    }
    ASSERT_TRUE(
        m_sandbox.Start(QStringLiteral("%1x%2x24").arg(kOutputWidth).arg(kOutputHeight + kStripBelowOutput)))
        << m_sandbox.ErrorString().toStdString();
    ASSERT_TRUE(m_site.Start()) << "cannot serve the demo site (build demo-site)";
    ASSERT_TRUE(m_sandbox.CopyIntoProgramFolder(qEnvironmentVariable("TARVIK_PROGRAM_FOLDER")));
    ASSERT_TRUE(m_site.PointProgramFolder(m_sandbox.ProgramFolder()));
    ASSERT_NO_FATAL_FAILURE(StartCompositor());
  }

  static QString WestonProgram() { return QStandardPaths::findExecutable(QStringLiteral("weston")); }

  void StartCompositor() {
    const QString config = m_sandbox.Root() + QStringLiteral("weston.ini");
    QFile ini(config);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[shell]\nbackground-color=0xff%1\npanel-position=none\n")
                  .arg(kDesktop.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                  .toLatin1());
    ini.close();
    m_compositor = m_sandbox.StartProgram(
        WestonProgram(), {"--backend=x11-backend.so", QStringLiteral("--width=%1").arg(kOutputWidth),
                          QStringLiteral("--height=%1").arg(kOutputHeight), "--socket=" + kSocket,
                          "--idle-time=0", "--config=" + config});
    const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + '/' + kSocket;
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, kWaitMs))
        << "weston did not start:\n"
        << m_sandbox.Output(*m_compositor).toStdString();
    // The desktop's background is a client of weston's own that starts after the socket.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !NotDesktop(Screen()).isValid(); }, kWaitMs))
        << "weston did not draw its desktop";
    m_sandbox.UseWayland(kSocket);
  }

  // What weston's output shows now.
  QImage Screen() const {
    return QImage::fromData(m_sandbox.RunOnDisplay(QStringLiteral("import"), {"-window", "root", "png:-"}))
        .convertToFormat(QImage::Format_RGB32)
        .copy(0, 0, kOutputWidth, kOutputHeight);
  }

  // The main window's place on the screen, once its start has ended and it stands still.
  QRect MainWindowPlace() {
    QRect place;
    (void)QTest::qWaitFor(
        [&] {
          const QRect now = NotDesktop(Screen());
          const bool settled = now.isValid() && now == place;
          place = now;
          return settled;
        },
        kWaitMs);
    return place;
  }

  // Puts weston's pointer at AT on its output: out of weston's window, in again a pixel
  // beside AT, and on by that pixel. The last step is a motion inside the program's
  // window: when weston's leave and enter fall on the same window, Qt hands the enter to
  // the window itself, and only a motion tells the control under the pointer.
  void PointAt(QPoint at) const {
    const QPoint beside = at - QPoint(1, 0);
    m_sandbox.RunOnDisplay(
        QStringLiteral("xdotool"),
        {"mousemove", "--sync", QString::number(kOutsideOutput.x()), QString::number(kOutsideOutput.y()),
         "mousemove", "--sync", QString::number(beside.x()), QString::number(beside.y()), "mousemove",
         "--sync", QString::number(at.x()), QString::number(at.y())});
  }
  void Press() const { m_sandbox.RunOnDisplay(QStringLiteral("xdotool"), {"click", "1"}); }

  // Clicks the main window's button KEY once it shows its hover picture: then weston has
  // given the window the pointer at the button, and the press goes where it belongs.
  bool ClickButton(QRect place, QStringView key) const {
    const QRect button =
        ControlRect(SkinFolder() + QStringLiteral("Buttons.xml"), skinkey::kSectionMain, key);
    const QImage normal(SkinFolder() + QStringLiteral("MainNormal.jpg"));
    const QImage over(SkinFolder() + QStringLiteral("MainOver.jpg"));
    if (!button.isValid() || normal.isNull() || over.isNull()) {
      ADD_FAILURE() << "no button " << key.toString().toStdString() << " in the skin";
      return false;
    }
    const QPoint at = place.topLeft() + button.center();
    for (int attempt = 0; attempt < 3; ++attempt) {
      PointAt(at);
      if (QTest::qWaitFor(
              [&] {
                return ShowsHover(Screen().copy(button.translated(place.topLeft())), normal.copy(button),
                                  over.copy(button));
              },
              kWaitMs / 3)) {
        Press();
        return true;
      }
    }
    Keep(Screen(), QStringLiteral("wayland-no-hover.png"));
    ADD_FAILURE() << "the button " << key.toString().toStdString() << " never showed its hover picture";
    return false;
  }

  // Keeps a screenshot where the screenshots of the build go, to be looked at.
  void Keep(const QImage& screen, const QString& name) const {
    const QString folder = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR", m_sandbox.Root());
    QDir().mkpath(folder);
    screen.save(folder + '/' + name);
  }

  QString SkinFolder() const {
    return m_sandbox.ProgramFolder() + QStringLiteral("Skins/") + ResolutionFolder(kOutputWidth);
  }

  E2eSandbox m_sandbox;
  DemoSite m_site;
  QProcess* m_compositor = nullptr;
};

TEST_F(WaylandEndToEndTest, MainWindowIsShapedItsMenuOpensUnderTheButtonAndItClosesOverTheBus) {
  const QString mainTitle = kMainWindowTitle.toString();
  QProcess* main = m_sandbox.StartProgram(m_sandbox.ProgramFolder() + mainTitle);
  // Listed while the start runs, which follows the first paint; gone once it has ended.
  ASSERT_TRUE(QTest::qWaitFor([&] { return platform::WindowExists(mainTitle); }, kWaitMs))
      << "the main program did not start on Wayland";
  ASSERT_TRUE(QTest::qWaitFor([] { return !platform::WindowExists(kStartingTitle); }, kStartMs))
      << "the main program's start did not end";

  const QImage normal(SkinFolder() + QStringLiteral("MainNormal.jpg"));
  ASSERT_FALSE(normal.isNull());
  const QRect place = MainWindowPlace();
  Keep(Screen(), QStringLiteral("wayland-main.png"));
  ASSERT_EQ(place.size(), normal.size()) << "the window on screen is not the skin's window";

  const QImage shown = Screen();
  // The shape's rounded corners show the desktop; the edges between them are the window.
  for (const QPoint corner : {place.topLeft(), place.topRight(), place.bottomLeft(), place.bottomRight()}) {
    EXPECT_TRUE(Near(shown.pixelColor(corner), kDesktop))
        << "a square corner at " << corner.x() << "," << corner.y();
  }
  EXPECT_FALSE(Near(shown.pixelColor(place.center().x(), place.top()), kDesktop));
  EXPECT_FALSE(Near(shown.pixelColor(place.left(), place.center().y()), kDesktop));

  // The settings menu opens with its top-left corner at the settings button's bottom-left.
  const QString buttons = SkinFolder() + QStringLiteral("Buttons.xml");
  const QRect button = ControlRect(buttons, skinkey::kSectionMain, skinkey::kButtonSetting);
  ASSERT_TRUE(button.isValid());
  ASSERT_TRUE(ClickButton(place, skinkey::kButtonSetting));
  const QImage menu(SkinFolder() + QStringLiteral("MenuNormal.jpg"));
  ASSERT_FALSE(menu.isNull());
  const QPoint expected = place.topLeft() + QPoint(button.left(), button.bottom() + 1);
  // Where the menu's left and top edges (its first columns and rows, which differ from
  // the window around them) match the screen best, near where they belong.
  const auto mismatch = [&](const QImage& screen, QPoint at) {
    int wrong = 0;
    for (int y = 0; y < menu.height(); ++y) {
      for (int x = 0; x < menu.width(); ++x) {
        if (x < 3 || y < 3) {
          wrong += Near(screen.pixelColor(at + QPoint(x, y)), menu.pixelColor(x, y)) ? 0 : 1;
        }
      }
    }
    return wrong;
  };
  QPoint best;
  int bestWrong = INT_MAX;
  const int samples = 3 * (menu.width() + menu.height());
  (void)QTest::qWaitFor(
      [&] {
        const QImage screen = Screen();
        for (int dy = -6; dy <= 6; ++dy) {
          for (int dx = -6; dx <= 6; ++dx) {
            const int wrong = mismatch(screen, expected + QPoint(dx, dy));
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
  Keep(Screen(), QStringLiteral("wayland-menu.png"));
  EXPECT_LT(bestWrong, samples / 10) << "no settings menu near the settings button";
  EXPECT_LE(qAbs(best.x()), 3) << "the menu is " << best.x() << " pixels beside the button";
  EXPECT_LE(qAbs(best.y()), 3) << "the menu is " << best.y() << " pixels off below the button";

  ASSERT_TRUE(platform::PostWindowClose(mainTitle));
  EXPECT_TRUE(main->waitForFinished(kWaitMs)) << "Close over the bus did not end the program";
}

}  // namespace
