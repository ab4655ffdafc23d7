/*
 * Drives the warning and busy popups against a throwaway skin written in SetUp. It checks return
 * codes, lookup and closing by window title, and answers queued ahead of time. It also checks the
 * drawn texts and buttons, dimming of the owner window, the progress band, and the choice of
 * per-resolution pictures. Interactions are posted on a zero-delay timer before DoModal, so they
 * run inside the modal loop.
 */
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPainter>
#include <QPalette>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "common/platform/bus/WindowDirectory.h"
#include "skin/widgets/CLoadingDlg.h"
#include "skin/widgets/CWarnDlg.h"
#include "skin/widgets/ModalDimmer.h"
#include "skin/widgets/PopupAnswer.h"
#include "skin/widgets/SkinColor.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestSkin.h"
#include "tests/support/WidgetProbe.h"

namespace {

// W.png and L.png are filled with kBack and LB.png with kBar, so a pixel's colour tells the
// progress band from the background.
const QColor kBack(20, 30, 120);
const QColor kBar(230, 40, 40);
const QString kTitle = QStringLiteral("Tarvik WARN_DLG");

class PopupTest : public IsolatedTest {
 protected:
  void SetUp() override {
    m_pSkin = std::make_unique<TestSkin>(m_env.Path("program/"));
    // The documents map skin keys to pictures and sections to strings. They also map buttons and
    // text fields to a tag followed by x, y, width and height, as the geometry check on the Ok
    // button confirms.
    m_pSkin->SetDocuments(
        "<S><WarnDlg><NORMAL>W.png</NORMAL><OVER>WO.png</OVER><DOWN>WO.png</DOWN></WarnDlg>"
        "<LOAD_KEYBOARD><NORMAL>L.png</NORMAL><OVER>LB.png</OVER></LOAD_KEYBOARD></S>",
        "<S><Info><STR_TITLE>About</STR_TITLE></Info><Err><STR_WARN>Download failed</STR_WARN></Err></S>",
        "<B><WarnDlg><BUTTON_OK>ok,20,120,60,30</BUTTON_OK><BUTTON_CANCEL>c,120,120,60,30</BUTTON_CANCEL>"
        "<BUTTON_CLOSE>x,170,0,30,30</BUTTON_CLOSE></WarnDlg>"
        "<Info><STR_TITLE>t,0,0,160,40</STR_TITLE><STR_WARN>w,0,60,200,40</STR_WARN></Info>"
        "<Err><STR_TITLE>t,0,0,160,40</STR_TITLE><STR_WARN>w,0,60,200,40</STR_WARN></Err></B>");
    ASSERT_TRUE(m_pSkin->WritePicture("PopDlg", "W.png", SolidPicture({200, 160}, kBack)));
    ASSERT_TRUE(m_pSkin->WritePicture("PopDlg", "WO.png", SolidPicture({200, 160}, Qt::darkGreen)));
    ASSERT_TRUE(m_pSkin->WritePicture("PopDlg", "L.png", SolidPicture({300, 600}, kBack)));
    ASSERT_TRUE(m_pSkin->WritePicture("PopDlg", "LB.png", SolidPicture({300, 600}, kBar)));
    // Queued answers are cleared so that one left over from an earlier test cannot end a DoModal
    // here.
    ClearPopupAnswers();
  }
  std::unique_ptr<TestSkin> m_pSkin;
};

int RunAndClick(CWarnDlg& dialog, std::function<void()> action) {
  // Posting with the dialog as context queues the action for the first pass of DoModal's event
  // loop, and drops it if the dialog is destroyed first.
  QTimer::singleShot(0, &dialog, action);
  return dialog.DoModal();
}

TEST_F(PopupTest, WarnPopupGivesOneForOkAndTwoForCancelAndClose) {
  CWarnDlg ok;
  EXPECT_EQ(RunAndClick(ok, [&] { QTest::mouseClick(&ok.m_btnOk, Qt::LeftButton, {}, {5, 5}); }), 1);
  CWarnDlg cancel;
  EXPECT_EQ(RunAndClick(cancel,
                        [&] {
                          QTest::mouseClick(&cancel.m_btnCancel, Qt::LeftButton, {}, {5, 5});
                        }),
            2);
  CWarnDlg close;
  EXPECT_EQ(RunAndClick(close, [&] { QTest::mouseClick(&close.m_btnClose, Qt::LeftButton, {}, {5, 5}); }), 2);
  CWarnDlg escape;
  // Escape must not end the popup with 2; the expected 1 comes after Return and the Ok click.
  EXPECT_EQ(RunAndClick(escape,
                        [&] {
                          QTest::keyClick(&escape, Qt::Key_Escape);
                          QTest::keyClick(&escape, Qt::Key_Return);
                          QTest::mouseClick(&escape.m_btnOk, Qt::LeftButton, {}, {5, 5});
                        }),
            1);
}

TEST_F(PopupTest, OpenWarnPopupIsFoundAndClosedThroughTheWindowDirectory) {
  CWarnDlg dialog;
  bool found = false;
  // The lookup runs while the popup is modal. Posting a close ends it with 2, as Cancel does, and
  // afterwards no window with the title remains.
  const int result = RunAndClick(dialog, [&] {
    found = platform::WindowExists(kTitle);
    platform::PostWindowClose(kTitle);
  });
  EXPECT_TRUE(found);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(dialog.windowTitle(), kTitle);
  EXPECT_FALSE(platform::WindowExists(kTitle));
}

TEST_F(PopupTest, AnswerSetAheadIsReturnedWithoutAModalLoop) {
  // Answers are used in the order they were set: the first DoModal returns 2 and the second
  // returns 1, and neither popup is shown.
  SetNextPopupAnswer(2);
  SetNextPopupAnswer(1);
  CWarnDlg first;
  first.SetSkinKeys("WarnDlg", "");
  first.SetTextSection("Err");
  first.SetExtraText(" #1 ");
  EXPECT_EQ(first.DoModal(), 2);
  // The recorded question is the Err section's message followed by the extra text as given,
  // trailing space included.
  EXPECT_EQ(LastAnsweredQuestion(), QStringLiteral("Download failed #1 "));
  EXPECT_FALSE(first.isVisible());
  CWarnDlg second;
  EXPECT_EQ(second.DoModal(), 1);
}

// True when some pixel of AREA is within a small distance of COLOUR.
bool AreaHas(const QImage& image, QRect area, QColor colour) {
  // QRect's bottom() and right() are inclusive, hence the <=. A pixel matches when its summed
  // channel differences stay under 30.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue()) <
          30) {
        return true;
      }
    }
  }
  return false;
}

// The Info section draws a white title and a 0x565656 message into their skin rectangles, and the
// dialog's accessible name is the title string.
TEST_F(PopupTest, TextsAreDrawnIntoTheBackgroundAndTheButtonsCutFromIt) {
  CWarnDlg dialog;
  dialog.SetTextSection("Info");
  dialog.SetExtraText("1.2.3");
  dialog.InitDialog();
  EXPECT_EQ(dialog.size(), QSize(200, 160));
  const QImage image = RenderWidget(dialog);
  EXPECT_TRUE(AreaHas(image, QRect(0, 0, 160, 40), Qt::white)) << "title";
  EXPECT_TRUE(AreaHas(image, QRect(0, 60, 200, 40), QColor(0x56, 0x56, 0x56))) << "message";
  EXPECT_FALSE(AreaHas(image, QRect(0, 100, 200, 60), Qt::white)) << "nothing below the texts";
  EXPECT_EQ(dialog.m_btnOk.geometry(), QRect(20, 120, 60, 30));
  EXPECT_EQ(dialog.m_btnOk.accessibleName(), QString()) << "no caption in this skin, and never the key";
  EXPECT_EQ(dialog.accessibleName(), QStringLiteral("About"));
  EXPECT_TRUE(dialog.m_btnOk.m_bPressedShift);
  EXPECT_EQ(ColorFromSkin(dialog.m_btnCancel.m_crNormal), QColor(0xc8, 0x14, 0x1e))
      << "the accent, not pure red";
  EXPECT_FALSE(dialog.m_btnClose.m_bPressedShift);
}

TEST_F(PopupTest, ModalPopupDimsItsWindowWithinTheWindowsShapeUntilItCloses) {
  QWidget window;
  window.setFixedSize(300, 200);
  window.setAutoFillBackground(true);
  window.setPalette(QPalette(Qt::white));
  QWidget control(&window);
  control.setGeometry(20, 20, 40, 40);
  control.setAutoFillBackground(true);
  control.setPalette(QPalette(Qt::red));
  // The mask keeps only the left 150 columns, so x 200 lies outside the window's shape.
  window.setMask(QRegion(0, 0, 150, 200));
  window.show();

  // The popup's parent is a child control, yet the test expects the whole client area of its
  // top-level window to be dimmed.
  CWarnDlg popup(&control);
  QImage during;
  QTimer::singleShot(0, &popup, [&] {
    during = RenderWidget(window);
    popup.done(CWarnDlg::kOk);
  });
  EXPECT_EQ(popup.DoModal(), CWarnDlg::kOk);
  const QImage after = RenderWidget(window);

  auto dimmed = [](QColor colour) {
    // Each channel keeps 1 - kAlpha/255 of its value, as if black were laid over it at
    // ModalDimmer::kAlpha.
    const double keep = 1.0 - ModalDimmer::kAlpha / 255.0;
    return QColor(qRound(colour.red() * keep), qRound(colour.green() * keep), qRound(colour.blue() * keep));
  };
  EXPECT_TRUE(PixelsAre(
      during, {{{100, 100}, dimmed(Qt::white)}, {{30, 30}, dimmed(Qt::red)}, {{200, 100}, Qt::white}}, 3))
      << "the client area and its controls are dimmed, what lies outside the shape is not";
  EXPECT_TRUE(PixelsAre(after, {{{100, 100}, Qt::white}, {{30, 30}, Qt::red}}));
}

class ScriptedJob : public LoadingJob {
 public:
  // Lets each test script the job's Run. A script returning 0 ends DoModal with 1, while one
  // returning 5 ends it with 2.
  explicit ScriptedJob(std::function<int(CLoadingDlg&)> run) : m_run(std::move(run)) {}
  int Run(CLoadingDlg& popup) override { return m_run(popup); }

 private:
  std::function<int(CLoadingDlg&)> m_run;
};

class PaintCounter : public QObject {
 public:
  int m_nPaints = 0;
  // Returning false lets every counted event, paints included, go on to the popup.
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    m_nPaints += event->type() == QEvent::Paint ? 1 : 0;
    return false;
  }
};

TEST_F(PopupTest, BusyPopupShowsNothingUntilTheFirstProgressThenTheBand) {
  CLoadingDlg popup;
  PaintCounter paints;
  QSize sizeBefore;
  QImage at60;
  int paintsForSecond60 = -1;
  ScriptedJob job([&](CLoadingDlg& p) {
    // Before the first progress the popup has size 0 × 0, although its window is already found by
    // title.
    sizeBefore = p.size();
    EXPECT_TRUE(platform::WindowExists(kTitle));
    p.installEventFilter(&paints);
    p.SetProgress(60);
    const int afterFirst = paints.m_nPaints;
    // Repeating the same 60 must cause no paint between the two counts.
    p.SetProgress(60);
    paintsForSecond60 = paints.m_nPaints - afterFirst;
    at60 = RenderWidget(p);
    return 0;
  });
  popup.SetWork(&job);
  EXPECT_EQ(popup.DoModal(), 1);
  EXPECT_EQ(sizeBefore, QSize(0, 0));
  EXPECT_GE(paints.m_nPaints, 1);
  EXPECT_EQ(paintsForSecond60, 0);
  ASSERT_EQ(at60.size(), QSize(300, 600));
  // 60 % of the 300-pixel width is 180, so the bar colour shows at x 175 but not at 185. It runs
  // from row 558 down to 599, with row 557 still background.
  EXPECT_TRUE(PixelsAre(
      at60,
      {{{0, 558}, kBar}, {{175, 599}, kBar}, {{185, 558}, kBack}, {{10, 557}, kBack}, {{299, 599}, kBack}}));
}

TEST_F(PopupTest, BusyPopupEndsWithTwoWithoutAJobOrWhenTheJobFails) {
  CLoadingDlg idle;
  EXPECT_EQ(idle.DoModal(), 2);
  CLoadingDlg failing;
  ScriptedJob job([](CLoadingDlg&) { return 5; });
  failing.SetWork(&job);
  EXPECT_EQ(failing.DoModal(), 2);
}

TEST_F(PopupTest, PopupsTakeThePicturesOfTheResolutionFolderAndFallBackToPopDlg) {
  // Copying Buttons.xml gives the resolution folder the same button layout in both cases, so only
  // the pictures differ.
  QFile buttons(m_pSkin->Folder() + "Skins/Buttons.xml");
  ASSERT_TRUE(buttons.open(QIODevice::ReadOnly));
  ASSERT_TRUE(WriteTestFile(m_pSkin->Folder() + "Skins/1920x1080/Buttons.xml", buttons.readAll()));
  const struct {
    const char* name;
    bool bScaledPictures;
    QSize warn;
    QSize busy;
    int nBandTop;
  } cases[] = {
      {"a skin with one set of popup pictures", false, {200, 160}, {300, 600}, 558},
      {"a skin drawn per resolution", true, {400, 320}, {300, 1160}, 1116},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Pictures stay on disk once written, so the case without per-resolution pictures must run
    // first.
    if (c.bScaledPictures) {
      ASSERT_TRUE(m_pSkin->WritePicture("PopDlg/1920x1080", "W.png", SolidPicture({400, 320}, kBack)));
      ASSERT_TRUE(m_pSkin->WritePicture("PopDlg/1920x1080", "L.png", SolidPicture({300, 1160}, kBack)));
      ASSERT_TRUE(m_pSkin->WritePicture("PopDlg/1920x1080", "LB.png", SolidPicture({300, 1160}, kBar)));
    }
    // After reloading with 1920x1080/, the popups use that folder's pictures when present and the
    // PopDlg ones otherwise, as the expected sizes 200 × 160 and 400 × 320 show.
    m_pSkin->Set().Load(m_pSkin->Folder(), QString(), QStringLiteral("1920x1080/"));

    CWarnDlg warn;
    warn.InitDialog();
    EXPECT_EQ(warn.size(), c.warn);

    CLoadingDlg busy;
    QImage shot;
    ScriptedJob job([&](CLoadingDlg& p) {
      p.SetProgress(50);
      shot = RenderWidget(p);
      return 0;
    });
    busy.SetWork(&job);
    EXPECT_EQ(busy.DoModal(), 1);
    ASSERT_EQ(shot.size(), c.busy);
    EXPECT_EQ(busy.BandTop(), c.nBandTop);
    EXPECT_TRUE(PixelsAre(shot, {{{10, c.nBandTop}, kBar}, {{10, c.nBandTop - 1}, kBack}}));
  }
}

}  // namespace
