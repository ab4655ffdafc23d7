// High-density pictures: runs at QT_SCALE_FACTOR=2, as on a 200 % desktop.

#include <QGuiApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include "skin/SkinFolders.h"
#include "skin/widgets/CBaseDlg.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/CBitmapListBtn.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/CLoadingDlg.h"
#include "skin/widgets/SkinPictures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestSkin.h"
#include "tests/support/WidgetProbe.h"

namespace {

// "@2x" goes in front of the suffix of the last path part only, so a dot in a folder name is
// passed over, a name without a suffix gets the mark at its end, and with two dots only the last
// suffix moves.
TEST(HighDensityPicturePath, PutsTheMarkBeforeTheSuffixOfTheLastPart) {
  const struct {
    const char* name;
    QString path;
    QString dense;
  } cases[] = {
      {"jpeg in a folder", "Skins/1920x1080/MainNormal.jpg", "Skins/1920x1080/MainNormal@2x.jpg"},
      {"bare name", "Logo.png", "Logo@2x.png"},
      {"no suffix", "Skins/PopDlg/Warn", "Skins/PopDlg/Warn@2x"},
      {"dot in a folder only", "my.skin/Warn", "my.skin/Warn@2x"},
      {"two dots", "Skins/a.b.bmp", "Skins/a.b@2x.bmp"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HighDensityPicturePath(c.path), c.dense) << c.name;
  }
}

// A window picture whose dense version has a red line one device pixel wide at x = 101
// (half way into logical column 50), and a mask that cuts away the top-left corner.
class HighDensityTest : public IsolatedTest {
 protected:
  void SetUp() override {
    ASSERT_GE(qApp->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
    m_pSkin = std::make_unique<TestSkin>(m_env.Path("program/"));
    // The first document points the MAIN window's normal and over pictures at N.png and its mask
    // at M.bmp; the other two documents are empty.
    m_pSkin->SetDocuments("<S><MAIN><NORMAL>N.png</NORMAL><OVER>N.png</OVER><MASK>M.bmp</MASK></MAIN></S>",
                          "<S/>", "<B/>");
    ASSERT_TRUE(m_pSkin->WritePicture("", "N.png", SolidPicture({100, 60}, Qt::blue)));
    QImage dense = SolidPicture({200, 120}, Qt::blue);
    QPainter(&dense).fillRect(QRect(101, 0, 1, 120), Qt::red);
    ASSERT_TRUE(m_pSkin->WritePicture("", "N@2x.png", dense));
    m_mask = SolidPicture({100, 60}, Qt::black);
    // The window's mask is later compared with RegionFromMask of this same picture, so the 10x10
    // white corner decides what the window loses.
    QPainter(&m_mask).fillRect(QRect(0, 0, 10, 10), Qt::white);
    ASSERT_TRUE(m_pSkin->WritePicture("", "M.bmp", m_mask));
  }
  QString Path(const QString& name) const { return m_env.Path("program/Skins/" + name); }

  std::unique_ptr<TestSkin> m_pSkin;
  QImage m_mask;
};

TEST_F(HighDensityTest, WindowPaintsTheDensePictureAtItsPlainSizeAndKeepsThePlainShape) {
  CBaseDlg window;
  window.InitDialog();
  EXPECT_EQ(window.size(), QSize(100, 60)) << "no rectangle of the skin changes";
  EXPECT_EQ(window.mask(), RegionFromMask(m_mask));

  const QImage shown = window.grab().toImage();
  ASSERT_EQ(shown.size(), QSize(200, 120));
  // A 200x120 grab with blue at 100 and 102 around red at 101 means the dense picture was painted
  // one to one; scaling up the all-blue plain picture would give no red at all.
  EXPECT_TRUE(PixelsAre(shown, {{{100, 40}, Qt::blue}, {{101, 40}, Qt::red}, {{102, 40}, Qt::blue}}))
      << "the line stays one device pixel wide";
}

TEST_F(HighDensityTest, ControlsCutTheirPicturesFromTheDensePicture) {
  QImage dense;
  QSize size;
  // With a ratio of 2.0 the dense file is loaded, while both the size out-parameter and
  // LogicalSize report the plain 100x60.
  ASSERT_TRUE(LoadSkinPicture(Path("N.png"), dense, &size, 2.0));
  EXPECT_EQ(size, QSize(100, 60));
  EXPECT_EQ(LogicalSize(dense), QSize(100, 60));
  // The cut rectangle is logical: (50, 10, 20, 10) covers device columns 100 to 139, so the red
  // column 101 lands at x = 1 of the 40x20 part and x = 0 stays blue.
  const QImage part = CutPicture(dense, QRect(50, 10, 20, 10));
  EXPECT_EQ(part.size(), QSize(40, 20));
  EXPECT_EQ(LogicalSize(part), QSize(20, 10));
  EXPECT_EQ(part.pixelColor(1, 5), QColor(Qt::red));
  EXPECT_EQ(part.pixelColor(0, 5), QColor(Qt::blue));
}

// A window that keeps its disabled picture as it was decoded and cuts one button from it.
class OneButtonWindow : public CBaseDlg {
 public:
  // m_disable is copied right after the base load and before the button is cut from the state
  // pictures, so the copy keeps the size the picture had as decoded.
  void LoadSkin() override {
    CBaseDlg::LoadSkin();
    m_disableAsDecoded = m_disable;
    CreateSkinButton(m_btnLow, m_strSkinKey, u"BUTTON_LOW", m_statePictures, this, false,
                     CBitmapBtn::kAlignCentre, 0);
  }
  QImage m_disableAsDecoded;
  CBitmapBtn m_btnLow;
};

TEST_F(HighDensityTest, StatePicturesDecodeDownToTheLowestControlOnlyAndGiveItTheDensePixels) {
  m_pSkin->SetDocuments(
      "<S><MAIN><NORMAL>N.png</NORMAL><DISABLE>X.png</DISABLE></MAIN></S>", "<S/>",
      "<B><MAIN><BUTTON_LOW>L,40,20,30,10</BUTTON_LOW><STR_TEXT>T,0,0,100,60</STR_TEXT></MAIN></B>");
  ASSERT_TRUE(m_pSkin->WritePicture("", "X.png", SolidPicture({100, 60}, Qt::gray)));
  QImage dense = SolidPicture({200, 120}, Qt::gray);
  QPainter(&dense).fillRect(QRect(101, 0, 1, 120), Qt::red);
  ASSERT_TRUE(m_pSkin->WritePicture("", "X@2x.png", dense));

  OneButtonWindow window;
  window.InitDialog();
  // Taking the numbers after each entry's first field as left, top, width and height, 2 × (40 +
  // 30) = 140 and 2 × (20 + 10) = 60: the decode stops at BUTTON_LOW's far corner although
  // STR_TEXT spans the full 100x60.
  EXPECT_EQ(window.m_disableAsDecoded.size(), QSize(140, 60))
      << "to the button's far corner, in device pixels";
  EXPECT_EQ(window.m_disableAsDecoded.devicePixelRatio(), 2.0);
  window.m_btnLow.setEnabled(false);
  const QImage shown = window.m_btnLow.grab().toImage();
  ASSERT_EQ(shown.size(), QSize(60, 20));
  // The button's 30x10 grab is 60x20, and the red device column 101 minus the button's left edge,
  // 2 × 40 = 80, shows at x = 21.
  EXPECT_TRUE(PixelsAre(shown, {{{20, 10}, Qt::gray}, {{21, 10}, Qt::red}, {{22, 10}, Qt::gray}}));
}

TEST_F(HighDensityTest, BusyPopupDrawsItsBandFromTheDenseBarAtThePlainSize) {
  m_pSkin->SetDocuments("<S><LOAD_KEYBOARD><NORMAL>L.png</NORMAL><OVER>Bar.png</OVER></LOAD_KEYBOARD></S>",
                        "<S/>", "<B/>");
  // Pictures of the band's fixed rows: the band is rows 558 to 579.
  ASSERT_TRUE(m_pSkin->WritePicture("PopDlg", "L.png", SolidPicture({40, 580}, Qt::blue)));
  ASSERT_TRUE(m_pSkin->WritePicture("PopDlg", "L@2x.png", SolidPicture({80, 1160}, Qt::blue)));
  ASSERT_TRUE(m_pSkin->WritePicture("PopDlg", "Bar.png", SolidPicture({40, 580}, Qt::green)));
  QImage denseBar = SolidPicture({80, 1160}, Qt::green);
  // The red line at device x 11 sits in the bar's left half, inside the part that 50 % fills.
  QPainter(&denseBar).fillRect(QRect(11, 0, 1, 1160), Qt::red);
  ASSERT_TRUE(m_pSkin->WritePicture("PopDlg", "Bar@2x.png", denseBar));

  CLoadingDlg popup;
  QImage shot;
  struct HalfWay : LoadingJob {
    QImage* shot = nullptr;
    int Run(CLoadingDlg& p) override {
      p.SetProgress(50);
      *shot = p.grab().toImage();
      return 0;
    }
  } job;
  job.shot = &shot;
  popup.SetWork(&job);
  ASSERT_EQ(popup.DoModal(), 1);
  EXPECT_EQ(popup.size(), QSize(40, 580));
  ASSERT_EQ(shot.size(), QSize(80, 1160));
  // Row 570 lies within the band's rows 558 to 579. At 50 % the band fills 20 of 40 logical
  // columns, so device x 39 is bar green and x 40 background blue. Row 500, above the band, is
  // blue even in the red column.
  const int row = 2 * 570;
  EXPECT_TRUE(PixelsAre(shot, {{{10, row}, Qt::green},
                               {{11, row}, Qt::red},
                               {{12, row}, Qt::green},
                               {{39, row}, Qt::green},
                               {{40, row}, Qt::blue},
                               {{11, 2 * 500}, Qt::blue}}))
      << "the band is half the width, from the dense bar, a one-device-pixel line kept";
}

TEST_F(HighDensityTest, ListDrawsItsRowsAndItsStretchedBandsFromTheDensePicture) {
  // The dense list picture has a red column one device pixel wide and, in its bottom
  // band (the last 20 of its 60 rows), a green row one device pixel high; the plain one
  // is all blue.
  ASSERT_TRUE(m_pSkin->WritePicture("", "List.png", SolidPicture({100, 60}, Qt::blue)));
  QImage dense = SolidPicture({200, 120}, Qt::blue);
  QPainter(&dense).fillRect(QRect(101, 0, 1, 120), Qt::red);
  QPainter(&dense).fillRect(QRect(0, 81, 200, 1), Qt::green);
  ASSERT_TRUE(m_pSkin->WritePicture("", "List@2x.png", dense));

  QWidget owner;
  CBtnMenu list(&owner);
  for (int i = 0; i < 4; ++i) {
    list.AddMenuItem(QStringLiteral("a"), i);
  }
  const QString picture = Path("List.png");
  ASSERT_TRUE(list.LoadListPictures(picture, picture, picture, picture));
  list.SetItemHeight(20);
  list.SetVisibleCount(4);
  list.SetOffsets(0, 1);
  list.SetCaptionAlignment(CBitmapBtn::kAlignLeft);
  // Four rows and their margins are taller than the picture: its middle repeats.
  list.SetStretch(true);
  ASSERT_TRUE(list.Create());
  // The 82-high list is 4 × 20 rows plus one row above and one below, and slot 3 starts at 1 + 3 ×
  // 20 = 61.
  EXPECT_EQ(list.size(), QSize(100, 82)) << "no size of the list changes";
  EXPECT_EQ(list.SlotButton(3)->geometry(), QRect(0, 61, 100, 20));

  const QImage shown = list.grab().toImage();
  // The green device row 81 is one row into the picture's bottom band (device rows 80 to 119);
  // that band is kept at the list's bottom, logical rows 62 to 81 and device rows 124 to 163, so
  // green shows at 124 + 1 = 125.
  ASSERT_EQ(shown.size(), QSize(200, 164));
  EXPECT_TRUE(PixelsAre(shown, {{{100, 20}, Qt::blue},
                                {{101, 20}, Qt::red},
                                {{102, 20}, Qt::blue},
                                {{101, 140}, Qt::red},
                                {{150, 124}, Qt::blue},
                                {{150, 125}, Qt::green},
                                {{150, 126}, Qt::blue}}))
      << "the rows and the kept bottom band show every device pixel of the dense picture";
}

// Each case must fall back to the plain picture at ratio 1. A 21x20 dense file is not twice 10x10,
// and Alone has no dense file. N.png does have one from SetUp, so in that case the fallback comes
// from the ratio 1.25 alone.
TEST_F(HighDensityTest, PlainPictureWhereNoFittingDenseOneExists) {
  ASSERT_TRUE(m_pSkin->WritePicture("", "Odd.png", SolidPicture({10, 10}, Qt::green)));
  ASSERT_TRUE(m_pSkin->WritePicture("", "Odd@2x.png", SolidPicture({21, 20}, Qt::red)));
  ASSERT_TRUE(m_pSkin->WritePicture("", "Alone.png", SolidPicture({10, 10}, Qt::green)));
  const struct {
    const char* name;
    QString file;
    qreal ratio;
  } cases[] = {
      {"the dense file is not twice the size", "Odd.png", 2.0},
      {"no dense file (a skin made by others)", "Alone.png", 2.0},
      {"a screen below 150 %", "N.png", 1.25},
  };
  for (const auto& c : cases) {
    QImage picture;
    ASSERT_TRUE(LoadSkinPicture(Path(c.file), picture, nullptr, c.ratio)) << c.name;
    EXPECT_EQ(picture.devicePixelRatio(), 1.0) << c.name;
    EXPECT_EQ(picture.size(), c.file == "N.png" ? QSize(100, 60) : QSize(10, 10)) << c.name;
  }
}

}  // namespace
