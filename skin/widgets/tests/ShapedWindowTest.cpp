// A shaped window on a real X server: the cut-away part of its mask shows the window
// behind it. Runs under xvfb-run; skipped when no X server is available.

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "skin/widgets/CBaseDlg.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestSkin.h"
#include "tests/support/WidgetProbe.h"

namespace {

QImage GrabScreen(QRect area) {
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
      .toImage();
}

TEST_F(IsolatedTest, CutAwayCornerOfAShapedWindowShowsTheWindowBehind) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    GTEST_SKIP() << "needs an X server (run under xvfb-run)";
  }
  TestSkin skin(m_env.Path("program/"));
  skin.SetDocuments("<S><MAIN><NORMAL>N.png</NORMAL><MASK>M.bmp</MASK></MAIN></S>", "<S/>", "<B/>");
  ASSERT_TRUE(skin.WritePicture("", "N.png", SolidPicture({200, 150}, Qt::blue)));
  QImage mask = SolidPicture({200, 150}, Qt::black);
  QPainter(&mask).fillRect(QRect(0, 0, 60, 60), Qt::white);
  ASSERT_TRUE(skin.WritePicture("", "M.bmp", mask));

  QWidget behind(nullptr, Qt::FramelessWindowHint);
  behind.setAutoFillBackground(true);
  QPalette palette;
  palette.setColor(QPalette::Window, Qt::red);
  behind.setPalette(palette);
  behind.setGeometry(0, 0, 400, 300);
  behind.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&behind));

  CBaseDlg window;
  window.InitDialog();
  window.move(50, 50);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  // The X server draws asynchronously: wait until the shaped window is on screen.
  const auto shown = [] {
    return PixelsAre(GrabScreen(QRect(0, 0, 400, 300)), {{{150, 150}, Qt::blue}, {{70, 70}, Qt::red}});
  };
  for (int i = 0; i < 250 && !shown(); ++i) {
    QTest::qWait(20);
  }
  EXPECT_TRUE(PixelsAre(GrabScreen(QRect(0, 0, 400, 300)),
                        {{{150, 150}, Qt::blue},    // inside the shape
                         {{111, 111}, Qt::blue},    // just inside the cut corner's edge
                         {{70, 70}, Qt::red},       // the cut-away corner
                         {{109, 109}, Qt::red},     // its last pixel
                         {{300, 250}, Qt::red}}));  // beside the window
}

}  // namespace
