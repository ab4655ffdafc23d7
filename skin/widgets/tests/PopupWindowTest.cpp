// The list popup on a real X server: a popup window of its owner's window, closed by
// a press elsewhere. Runs under xvfb-run; skipped when no X server is available.

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/CWarnDlg.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSkin.h"
#include "tests/support/WidgetProbe.h"

namespace {

// The list is a popup of its owner's window: placed relative to it (on Wayland the
// compositor allows nothing else), closed by a press elsewhere; a press on the button
// that opened it goes no further.
class MenuPopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_owner.setGeometry(300, 250, 300, 250);
    m_opener.setGeometry(10, 10, 40, 20);
    m_other.setGeometry(200, 200, 40, 20);
    m_owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_owner));
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
      GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    }
    for (int i = 0; i < 3; ++i) {
      m_menu.AddMenuItem(QStringLiteral("Item %1").arg(i), 100 + i);
    }
    m_menu.SetListPictures({SolidPicture({200, 90}, Qt::white), SolidPicture({200, 90}, Qt::gray),
                            SolidPicture({200, 90}, Qt::gray), SolidPicture({200, 90}, Qt::gray), QImage()});
    m_menu.SetItemHeight(30);
    m_menu.SetNoReplayWidget(&m_opener);
    m_menu.SetAnchor(QPoint(10, 20));
    ASSERT_TRUE(m_menu.Create());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_menu));
  }
  // Through the window system, as a user's click comes, so that popup handling sees it.
  void ClickThroughWindow(QWidget& target) {
    QTest::mouseClick(m_owner.windowHandle(), Qt::LeftButton, {}, target.geometry().center());
  }
  QWidget m_owner;
  CBtnMenu m_menu{&m_owner};
  QPushButton m_opener{&m_owner};
  QPushButton m_other{&m_owner};
  QSignalSpy m_openerClicks{&m_opener, &QPushButton::clicked};
};

TEST_F(MenuPopupTest, IsAPopupOfTheOwnersWindow) {
  EXPECT_EQ(m_menu.windowType(), Qt::Popup);
  ASSERT_NE(m_menu.windowHandle(), nullptr);
  EXPECT_EQ(m_menu.windowHandle()->transientParent(), m_owner.windowHandle());
  EXPECT_EQ(QApplication::activePopupWidget(), &m_menu);
}

TEST_F(MenuPopupTest, APressElsewhereClosesIt) {
  ClickThroughWindow(m_other);
  EXPECT_FALSE(m_menu.isVisible());
}

TEST_F(MenuPopupTest, APressOnTheOpeningButtonClosesItWithoutClickingTheButton) {
  ClickThroughWindow(m_opener);
  EXPECT_FALSE(m_menu.isVisible());
  QCoreApplication::processEvents();
  EXPECT_EQ(m_openerClicks.size(), 0);
}

// A message popup opened from a panel inside a window belongs to that window: a Wayland
// compositor places it over the window and keeps it there.
TEST(MessagePopupWindow, BelongsToTheWindowOfThePanelThatOpensIt) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    GTEST_SKIP() << "needs an X server (run under xvfb-run)";
  }
  QWidget window;
  window.resize(300, 200);
  QWidget panel(&window);
  panel.resize(300, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  CWarnDlg popup(&panel);
  popup.resize(100, 80);
  popup.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
  EXPECT_EQ(popup.windowHandle()->transientParent(), window.windowHandle());
}

}  // namespace
