#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "uninstall/CQX5_UninstallDlg.h"

namespace {

// The uninstaller on a desktop at 200 %: its page pictures have no dense twins, so the
// window enlarges them before it paints its texts on them, and the texts come out at the
// screen's pixels instead of being enlarged with the page.
class UninstallHighDensityTest : public IsolatedTest {
 protected:
  QString WriteList() {
    QDir().mkpath(m_env.Path("unist"));
    const QString path = m_env.Path("unist/uninsTarvik Wenlo.dat");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "[STRING]\n1=Remove it?\n2=Uninstall\n3=Gone.\nYES=Yes\nNO=No\nOK=Fine\n"
        "[BUTTONPOS]\nTITLE=16,20,10,400,30,Noto Sans,FALSE\nMAIN=18,20,80,600,120,Noto Sans,FALSE\n"
        "CLOSE=0,760,8,30,30,,FALSE\nYES=18,250,300,120,40,Noto Sans,FALSE\n"
        "NO=18,430,300,120,40,Noto Sans,FALSE\n");
    return path;
  }
};

TEST_F(UninstallHighDensityTest, PagesAreDrawnAtTheScreensPixelsInTheSameGeometry) {
  CQX5_UninstallDlg dialog(WriteList(), false, [] { return true; });
  dialog.show();
  ASSERT_EQ(dialog.devicePixelRatio(), 2.0);
  EXPECT_EQ(dialog.size(), QSize(800, 394));
  EXPECT_EQ(dialog.YesButton().geometry(), QRect(250, 300, 120, 40));
  const QImage& page = dialog.CurrentPage();
  EXPECT_EQ(page.devicePixelRatio(), 2.0);
  EXPECT_EQ(page.size(), QSize(1600, 788));

  // What the window shows is the dense page: a device pixel of its text is on screen.
  const QImage shown = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), page.size());
  const QRect text(40, 160, 1200, 240);  // MAIN, in device pixels
  int differing = 0;
  for (int y = text.top(); y <= text.bottom(); ++y) {
    for (int x = text.left(); x <= text.right(); ++x) {
      differing += shown.pixel(x, y) != page.pixel(x, y);
    }
  }
  EXPECT_EQ(differing, 0);

  // After the removal the closing page is dense too.
  dialog.YesButton().click();
  EXPECT_EQ(dialog.CurrentPage().devicePixelRatio(), 2.0);
  EXPECT_EQ(dialog.size(), QSize(800, 394));
}

}  // namespace
