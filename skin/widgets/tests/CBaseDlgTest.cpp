/*
 * Tests CBaseDlg against a temporary skin. SetUp writes solid state pictures for MAIN, a smaller
 * PANEL, and BADMASK, whose mask is all white. Each test builds an OverlayDlg with one of these
 * keys. The tests check size, shape, translucency and overlay drawing after InitDialog; the error
 * popup for a mask without any shape; that dialog keys leave the window open; and that dragging
 * moves the window, or a panel's parent.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "skin/widgets/CBaseDlg.h"
#include "skin/widgets/PopupAnswer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestSkin.h"
#include "tests/support/WidgetProbe.h"

namespace {

// A window whose overlay draws a white square, to see that it is drawn over the
// background.
class OverlayDlg : public CBaseDlg {
 public:
  // The skin key selects which section of the skin's documents gives the window's pictures.
  explicit OverlayDlg(const QString& key = "MAIN", QWidget* parent = nullptr) : CBaseDlg(parent) {
    m_strSkinKey = key;
  }
  void PaintOverlay(QPainter& painter) override { painter.fillRect(QRect(10, 10, 4, 4), Qt::white); }
};

class CBaseDlgTest : public IsolatedTest {
 protected:
  void SetUp() override {
    // Each test gets its own skin under the isolated environment's path.
    m_pSkin = std::make_unique<TestSkin>(m_env.Path("program/"));
    m_pSkin->SetDocuments(
        "<S><MAIN><NORMAL>N.png</NORMAL><OVER>O.png</OVER><DOWN>D.png</DOWN><DISABLE>X.png</DISABLE>"
        "<MASK>M.bmp</MASK></MAIN>"
        "<PANEL><NORMAL>P.png</NORMAL></PANEL>"
        "<BADMASK><NORMAL>N.png</NORMAL><MASK>White.bmp</MASK></BADMASK></S>",
        "<S/>", "<B/>");
    ASSERT_TRUE(m_pSkin->WritePicture("", "N.png", SolidPicture({120, 80}, Qt::darkBlue)));
    ASSERT_TRUE(m_pSkin->WritePicture("", "O.png", SolidPicture({120, 80}, Qt::red)));
    ASSERT_TRUE(m_pSkin->WritePicture("", "D.png", SolidPicture({120, 80}, Qt::green)));
    ASSERT_TRUE(m_pSkin->WritePicture("", "X.png", SolidPicture({120, 80}, Qt::gray)));
    ASSERT_TRUE(m_pSkin->WritePicture("", "P.png", SolidPicture({60, 30}, Qt::yellow)));
    ASSERT_TRUE(m_pSkin->WritePicture("", "White.bmp", SolidPicture({120, 80}, Qt::white)));
    QImage mask = SolidPicture({120, 80}, Qt::white);
    // The mask is black in the left 100 columns and white in the right 20, so the expected shape
    // is QRect(0, 0, 100, 80).
    QPainter(&mask).fillRect(QRect(0, 0, 100, 80), Qt::black);
    ASSERT_TRUE(m_pSkin->WritePicture("", "M.bmp", mask));
    // Each test starts without queued popup answers.
    ClearPopupAnswers();
  }
  std::unique_ptr<TestSkin> m_pSkin;
};

TEST_F(CBaseDlgTest, TakesSizeShapeAndBackgroundFromTheSkin) {
  OverlayDlg dialog;
  dialog.InitDialog();
  EXPECT_EQ(dialog.size(), QSize(120, 80));
  EXPECT_TRUE(RegionIs(dialog.mask(), QRect(0, 0, 100, 80)));
  // Pixel (11, 11) lies in the overlay's white square (10..13), so white there shows the overlay
  // is drawn over the dark blue background.
  EXPECT_TRUE(PixelsAre(RenderWidget(dialog), {{{0, 0}, Qt::darkBlue}, {{11, 11}, Qt::white}}));
  // Outside its shape the window is see-through, as compositors (Wayland's among them)
  // show it; the mask alone would leave the picture there.
  EXPECT_TRUE(dialog.testAttribute(Qt::WA_TranslucentBackground));
  // The controls cut their pictures during initialisation; afterwards only the
  // background is kept.
  EXPECT_TRUE(dialog.Pictures().over->isNull());
  EXPECT_FALSE(dialog.Pictures().normal->isNull());
}

TEST_F(CBaseDlgTest, MaskWithoutAnyShapeShowsErrorAndStaysRectangular) {
  // Queues the answer to the error popup. The all-white mask gives an empty region, which raises
  // it.
  SetNextPopupAnswer(1);
  OverlayDlg dialog("BADMASK");
  dialog.InitDialog();
  EXPECT_EQ(LastAnsweredQuestion(), QStringLiteral("error"));
  EXPECT_TRUE(dialog.mask().isEmpty());
  EXPECT_EQ(dialog.size(), QSize(120, 80));
}

TEST_F(CBaseDlgTest, EscapeEnterAndF1DoNotCloseTheWindow) {
  OverlayDlg dialog;
  QWidget* child = new QWidget(&dialog);
  dialog.show();
  // Keys go both to the window and to a child, so each way a key can reach the dialog is covered.
  // A result of 0 means the dialog was neither accepted nor rejected.
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_F1}) {
    QTest::keyClick(&dialog, key);
    QTest::keyClick(child, key);
  }
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 0);
}

// Sends press, move and release directly, with both local and global positions, so the move by BY
// shows in either. The move carries LeftButton as the held button.
void Drag(QWidget* widget, QPoint from, QPoint by) {
  const QPoint global = widget->mapToGlobal(from);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent move(QEvent::MouseMove, QPointF(from + by), QPointF(global + by), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(from + by), QPointF(global + by), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

TEST_F(CBaseDlgTest, DraggingTheBackgroundMovesTheWindowAndAPanelMovesItsParent) {
  OverlayDlg dialog;
  dialog.show();
  dialog.move(100, 100);
  // Dragging by (15, 7) from (100, 100) gives (115, 107).
  Drag(&dialog, {20, 20}, {15, 7});
  EXPECT_EQ(dialog.pos(), QPoint(115, 107));

  auto* panel = new OverlayDlg("PANEL");
  // CreateChild places the panel at (0, 0) with the 60x30 size of P.png.
  ASSERT_TRUE(panel->CreateChild(&dialog, 133));
  EXPECT_EQ(panel->parentWidget(), &dialog);
  EXPECT_EQ(panel->geometry(), QRect(0, 0, 60, 30));
  // Dragging the panel by (-10, 3) moves the dialog from (115, 107) to (105, 110), while the panel
  // keeps its place inside it.
  Drag(panel, {5, 5}, {-10, 3});
  EXPECT_EQ(dialog.pos(), QPoint(105, 110));
  EXPECT_EQ(panel->pos(), QPoint(0, 0));
}

}  // namespace
