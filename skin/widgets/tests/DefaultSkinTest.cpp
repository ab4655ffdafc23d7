// The widgets on the generated default skin, read the way the main program reads it.

#include <QDir>

#include <gtest/gtest.h>

#include "skin/SkinFolders.h"
#include "skin/SkinKeys.h"
#include "skin/SkinSet.h"
#include "skin/widgets/CLoadingDlg.h"
#include "skin/widgets/CWarnDlg.h"
#include "skin/widgets/SkinFonts.h"
#include "skin/widgets/SkinPictures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestSkin.h"
#include "tests/support/WidgetProbe.h"

namespace {

QString ProgramSkin() { return qEnvironmentVariable("TARVIK_SKIN_DIR") + QStringLiteral("/program/"); }

// Each test starts with the program skin loaded for language folder 0 and the 1366 resolution
// folder and installed as the current set; TearDown reinstalls the previous set, so m_set is not
// left installed once it is destroyed.
class DefaultSkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir(ProgramSkin()).exists()) << "no generated skin in " << ProgramSkin().toStdString();
    m_set.Load(ProgramSkin(), LanguageFolder(0), ResolutionFolder(1366));
    m_pPrevious = InstallSkinSetForTesting(&m_set);
  }
  void TearDown() override { InstallSkinSetForTesting(m_pPrevious); }
  SkinSet m_set;
  SkinSet* m_pPrevious = nullptr;
};

TEST_F(DefaultSkinTest, MainWindowMasksKeepTheMiddleAndCutTheCorners) {
  // 1921 is one above 1920, so whichever folder ResolutionFolder picks for that width must also
  // carry a usable main mask.
  for (const QString& resolution : {ResolutionFolder(1366), ResolutionFolder(1920), ResolutionFolder(1921)}) {
    QImage mask;
    ASSERT_TRUE(LoadSkinPicture(m_set.PictureFolder(resolution) + "MainMask.bmp", mask))
        << resolution.toStdString();
    const QRegion region = RegionFromMask(mask);
    EXPECT_TRUE(region.contains(mask.rect().center())) << resolution.toStdString();
    EXPECT_FALSE(region.contains(QPoint(0, 0))) << resolution.toStdString();
    EXPECT_TRUE(mask.rect().contains(region.boundingRect())) << resolution.toStdString();
  }
}

TEST_F(DefaultSkinTest, DownloadErrorPopupShowsOkAndCloseOnly) {
  CWarnDlg popup;
  popup.SetSkinKeys(skinkey::kSectionWarnDlgOk.toString(), skinkey::kSectionWarnDlgOk.toString());
  popup.SetTextSection(skinkey::kSectionDownloadErrorDlg.toString());
  popup.SetExtraText(" #1 ");
  popup.InitDialog();
  // At the 1366 folder the factor is 1.0: the OK button's 112-wide box starts at 244, and 244 + 56
  // = 300 puts its centre on the middle of the 600-wide popup.
  EXPECT_EQ(popup.size(), QSize(600, 300));
  EXPECT_FALSE(popup.mask().isEmpty());
  EXPECT_EQ(popup.m_btnOk.geometry(), QRect(244, 228, 112, 44));
  EXPECT_FALSE(popup.m_btnOk.Caption().isEmpty());
  // With both keys on the OK-only section, the cancel button is laid out empty while the close
  // button keeps a real box.
  EXPECT_TRUE(popup.m_btnCancel.geometry().isEmpty());
  EXPECT_FALSE(popup.m_btnClose.geometry().isEmpty());
}

TEST_F(DefaultSkinTest, PopupsGrowWithTheResolution) {
  const struct {
    int nScreenWidth;
    double dScale;
  } cases[] = {{1366, 1.0}, {1920, 1.4}, {2560, 2.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nScreenWidth);
    // Loading into m_set reuses the set SetUp installed, so popups built after this call read the
    // new resolution without a second install.
    m_set.Load(ProgramSkin(), LanguageFolder(0), ResolutionFolder(c.nScreenWidth));
    auto scaled = [&c](int value) { return qRound(value * c.dScale); };
    CWarnDlg popup;
    popup.SetSkinKeys(skinkey::kSectionWarnDlgOk.toString(), skinkey::kSectionWarnDlgOk.toString());
    popup.SetTextSection(skinkey::kSectionDownloadErrorDlg.toString());
    popup.InitDialog();
    // At 1920 the scale is 1.4: the popup is 840x420, and the OK box runs from 342 (244 × 1.4 =
    // 341.6) to 498 − 1 = 497; the minus one is there because QRect's two-point form includes its
    // bottom-right corner.
    EXPECT_EQ(popup.size(), QSize(scaled(600), scaled(300)));
    EXPECT_EQ(popup.m_btnOk.geometry(),
              QRect(QPoint(scaled(244), scaled(228)), QPoint(scaled(244 + 112) - 1, scaled(228 + 44) - 1)));

    CLoadingDlg busy;
    busy.InitDialog();
    // Three quarters of the 960x540 design, so that it fits inside the main window.
    const int busyHeight = qRound(580 * c.dScale * 0.75);
    // At 1.4 this gives 609 rows and 504 columns, and the band top is 558 × 609 / 580 ≈ 585.9,
    // rounded to 586; the 558.0 keeps that division in floating point.
    EXPECT_EQ(busy.NormalPicture().size(), QSize(qRound(480 * c.dScale * 0.75), busyHeight));
    EXPECT_EQ(busy.BandTop(), qRound(558.0 * busyHeight / 580));
  }
}

TEST_F(DefaultSkinTest, BusyPopupBandAtSixtyPercent) {
  CLoadingDlg popup;
  QImage shot;
  struct Job : LoadingJob {
    QImage* shot;
    int Run(CLoadingDlg& p) override {
      p.SetProgress(60);
      *shot = RenderWidget(p);
      return 0;
    }
  } job;
  job.shot = &shot;
  popup.SetWork(&job);
  ASSERT_EQ(popup.DoModal(), 1);
  // The band's left part shows the bar picture, its right part the background.
  QImage bar;
  QImage back;
  ASSERT_TRUE(LoadSkinPicture(m_set.PicturePath("PopDlg", "LoadBar.jpg"), bar));
  ASSERT_TRUE(LoadSkinPicture(m_set.PicturePath("PopDlg", "LoadNormal.jpg"), back));
  ASSERT_EQ(shot.size(), back.size());
  const int middle = (popup.BandTop() + shot.height()) / 2;
  const QPoint filled(shot.width() / 5, middle);
  // Both points sit halfway down the band; for a shot 360 wide, for example, x = 72 lies left of
  // the 60 % mark at 216 and x = 300 lies right of it.
  const QPoint empty(shot.width() * 5 / 6, middle);
  EXPECT_TRUE(PixelsAre(shot, {{filled, bar.pixelColor(filled)}, {empty, back.pixelColor(empty)}}, 4));
}

TEST_F(DefaultSkinTest, SkinFontsAreAddedAndRemovedAndAMissingOneIsSkipped) {
  // The missing file is counted out without failing the call, so the program fonts give 3;
  // RemoveSkinFonts clears them before a call with nothing to add returns 0.
  EXPECT_EQ(AddSkinFonts(ProgramFontFiles() + QStringList{"Fonts/NoSuchFont.ttf"}), 3);
  RemoveSkinFonts();
  EXPECT_EQ(AddSkinFonts({"Fonts/NoSuchFont.ttf"}), 0);
}

}  // namespace
