/*
 * Tests CBitmapBtn as built by CreateSkinButton from section W, whose four state pictures are
 * solid colours. Two marker pixels sit at BUTTON_A's corner (30, 20) and at (91, 21), where
 * offsets move it. The tests cover the picture each state shows, where pictures are cut, the
 * caption's font, ellipsis and colour, reported commands, toggling, auto repeat, hover passing
 * between neighbouring buttons, disabling under the pointer, and accessible names. Most render the
 * button and read pixel (30, 12), inside the 60x24 button and away from the marker.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "skin/widgets/CBitmapBtn.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestSkin.h"
#include "tests/support/WidgetProbe.h"

namespace {

// The colours differ, so one pixel tells which state picture a button was cut from; kMarker marks
// entry corners.
const QColor kNormal(0, 0, 160);
const QColor kOver(200, 0, 0);
const QColor kDown(0, 150, 0);
const QColor kDisable(90, 90, 90);
const QColor kMarker(255, 255, 0);

class CBitmapBtnTest : public IsolatedTest {
 protected:
  void SetUp() override {
    m_pSkin = std::make_unique<TestSkin>(m_env.Path("program/"));
    // BUTTON_A lies at (30, 20) with a size of 60x24 and BUTTON_B at (90, 20), as the geometry
    // checks show. The second document's GLOBAL section gives the caption font defaults that
    // BUTTON_F's own attributes override.
    m_pSkin->SetDocuments("<S/>", "<S><GLOBAL><FONT>Noto Sans</FONT><FONT_SIZE>18</FONT_SIZE></GLOBAL></S>",
                          "<B><W><BUTTON_A>a,30,20,60,24</BUTTON_A><BUTTON_B>b,90,20,60,24</BUTTON_B>"
                          "<BUTTON_F FONT='Noto Serif' SIZE='11'>f,0,0,10,10</BUTTON_F></W></B>");
    m_normal = SolidPicture({200, 100}, kNormal);
    m_normal.setPixelColor(30, 20, kMarker);
    m_normal.setPixelColor(91, 21, kMarker);
    m_over = SolidPicture({200, 100}, kOver);
    m_down = SolidPicture({200, 100}, kDown);
    m_disable = SolidPicture({200, 100}, kDisable);
    m_pictures.normal = &m_normal;
    m_pictures.over = &m_over;
    m_pictures.down = &m_down;
    m_pictures.disable = &m_disable;
    // The host window matches the pictures' 200x100 size.
    m_window.resize(200, 100);
  }

  std::unique_ptr<TestSkin> m_pSkin;
  QImage m_normal, m_over, m_down, m_disable;
  StatePictures m_pictures;
  QWidget m_window;
};

// Only an enter event is sent, so the button becomes hovered without the real pointer moving.
void Hover(CBitmapBtn& button) {
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&button, &enter);
}

TEST_F(CBitmapBtnTest, EachStateShowsThePictureOfItsDrawingTable) {
  // Each row gives the states and the expected picture. A checked toggle shows the pressed picture
  // even when hovered, a plain button that is both disabled and checked shows the pressed picture,
  // and a plain disabled button that then gets an enter event shows the hover picture.
  const struct {
    const char* name;
    bool toggle, disabled, checked, hover, pressed;
    QColor picture;
  } rows[] = {
      {"toggle normal", true, false, false, false, false, kNormal},
      {"toggle disabled and checked", true, true, true, false, false, kDisable},
      {"toggle checked", true, false, true, false, false, kDown},
      {"toggle checked and hovered", true, false, true, true, false, kDown},
      {"toggle hovered", true, false, false, true, false, kOver},
      {"toggle hovered and pressed", true, false, false, true, true, kOver},
      {"toggle pressed", true, false, false, false, true, kDown},
      {"normal", false, false, false, false, false, kNormal},
      {"normal disabled", false, true, false, false, false, kDisable},
      {"normal disabled and checked", false, true, true, false, false, kDown},
      {"normal hovered", false, false, false, true, false, kOver},
      {"normal hovered and pressed", false, false, false, true, true, kDown},
      {"normal hovered and disabled", false, true, false, true, false, kOver},
  };
  for (const auto& row : rows) {
    CBitmapBtn button;
    CreateSkinButton(button, u"W", u"BUTTON_A", m_pictures, &m_window, false, 1, 0);
    button.m_nToggle = row.toggle ? 1 : 0;
    button.setEnabled(!row.disabled);
    button.SetChecked(row.checked ? 1 : 0);
    if (row.hover) {
      Hover(button);
    }
    button.setDown(row.pressed);
    EXPECT_TRUE(PixelsAre(RenderWidget(button), {{{30, 12}, row.picture}})) << row.name;
  }
}

TEST_F(CBitmapBtnTest, PicturesAreCutAtThePlaceWithOffsetsOrFromTheCorner) {
  CBitmapBtn placed;
  const SkinRect rect = CreateSkinButton(placed, u"W", u"BUTTON_A", m_pictures, &m_window, false, 1, 0);
  EXPECT_EQ(rect, (SkinRect{30, 20, 90, 44, "60", 24}));
  EXPECT_EQ(placed.geometry(), QRect(30, 20, 60, 24));
  // The button's pixel (0, 0) is the marker at (30, 20) of the window pictures, so the cut follows
  // the button's rectangle.
  EXPECT_TRUE(PixelsAre(RenderWidget(placed), {{{0, 0}, kMarker}, {{1, 1}, kNormal}}));

  // Offsets of (61, 1) move BUTTON_A from (30, 20) to (91, 21), onto the second marker, and its
  // picture is cut there.
  m_pictures.nOffsetX = 61;
  m_pictures.nOffsetY = 1;
  CBitmapBtn moved;
  CreateSkinButton(moved, u"W", u"BUTTON_A", m_pictures, &m_window, false, 1, 0);
  EXPECT_EQ(moved.geometry(), QRect(91, 21, 60, 24));
  EXPECT_TRUE(PixelsAre(RenderWidget(moved), {{{0, 0}, kMarker}}));

  // With perControl the picture is cut from the pictures' top-left corner. The white pixel written
  // at (0, 0) of m_normal, which m_pictures points to, shows at the button's corner.
  m_pictures.perControl = true;
  m_normal.setPixelColor(0, 0, Qt::white);
  CBitmapBtn corner;
  CreateSkinButton(corner, u"W", u"BUTTON_A", m_pictures, &m_window, false, 1, 0);
  EXPECT_TRUE(PixelsAre(RenderWidget(corner), {{{0, 0}, Qt::white}}));

  CBitmapBtn missing;
  // An entry that is missing leaves the button without geometry.
  CreateSkinButton(missing, u"W", u"BUTTON_MISSING", m_pictures, &m_window, true, 1, 0);
  EXPECT_TRUE(missing.geometry().isEmpty());
}

TEST_F(CBitmapBtnTest, CaptionFontComesFromGlobalUnlessTheEntrySaysOtherwise) {
  CBitmapBtn global;
  // Without FONT and SIZE in the entry, the face and height come from GLOBAL's FONT and FONT_SIZE.
  // BUTTON_F's attributes override them, and a height passed to CreateSkinButton (25) overrides
  // both.
  CreateSkinButton(global, u"W", u"BUTTON_A", m_pictures, &m_window, true, 1, 0);
  EXPECT_EQ(global.FontFace(), QStringLiteral("Noto Sans"));
  EXPECT_EQ(global.m_nFontHeight, 18);

  CBitmapBtn own;
  CreateSkinButton(own, u"W", u"BUTTON_F", m_pictures, &m_window, true, 1, 0);
  EXPECT_EQ(own.FontFace(), QStringLiteral("Noto Serif"));
  EXPECT_EQ(own.m_nFontHeight, 11);

  CBitmapBtn given;
  CreateSkinButton(given, u"W", u"BUTTON_F", m_pictures, &m_window, true, 1, 0, 25);
  EXPECT_EQ(given.m_nFontHeight, 25);

  // Without a GLOBAL section, a button not passed to CreateSkinButton has no face and a height of
  // 14.
  m_pSkin->SetDocuments("<S/>", "<S/>", "<B/>");
  CBitmapBtn bare;
  EXPECT_EQ(bare.FontFace(), QString());
  EXPECT_EQ(bare.m_nFontHeight, 14);
}

// Columns and rows of the caption's ink (white on the black picture).
struct Ink {
  int left = -1, right = -1, top = -1, bottom = -1;
};
// Scans AREA with its edges included; a pixel counts as ink when its gray level is above 128. An
// area with no ink leaves every bound at -1.
Ink InkOf(const QImage& image, QRect area) {
  Ink ink;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (qGray(image.pixel(x, y)) > 128) {
        ink.left = ink.left < 0 ? x : qMin(ink.left, x);
        ink.right = qMax(ink.right, x);
        ink.top = ink.top < 0 ? y : qMin(ink.top, y);
        ink.bottom = qMax(ink.bottom, y);
      }
    }
  }
  return ink;
}

TEST_F(CBitmapBtnTest, LongCaptionEndsInAnEllipsisOnOneLine) {
  const QImage black = SolidPicture({200, 100}, Qt::black);
  // A black background makes only the caption's white ink bright.
  m_pictures.normal = &black;
  CBitmapBtn button;
  CreateSkinButton(button, u"W", u"BUTTON_A", m_pictures, &m_window, false, 0, 0);
  // The caption holds a real line break. It must still come out as one line that stops short of
  // the right edge and ends in an ellipsis.
  button.SetCaption("HHHHHHHHHHHHHHHHHHHHHHHH\r\nHHHH");
  const QImage image = RenderWidget(button);
  const Ink all = InkOf(image, image.rect());
  ASSERT_GE(all.left, 0) << "no caption drawn";
  EXPECT_LT(all.right, image.width() - 1) << "the caption runs to the edge";
  // The last few columns hold the ellipsis: dots on the base line, nothing at the
  // height of the letters.
  const int capHeight = all.bottom - all.top + 1;
  // Only the last three ink columns are read. An ellipsis puts no ink in the upper half of the
  // caption's height, while a letter H reaches its top.
  const Ink dots = InkOf(image, QRect(all.right - 2, 0, 3, image.height()));
  EXPECT_GT(dots.top, all.top + capHeight / 2) << "the caption ends in a letter, not an ellipsis";

  button.SetCaption("HH");
  const QImage shortImage = RenderWidget(button);
  const Ink shortInk = InkOf(shortImage, shortImage.rect());
  // For a caption that fits, the last two ink columns reach the caption's top, so it ends in a
  // letter rather than dots.
  const Ink lastLetter = InkOf(shortImage, QRect(shortInk.right - 1, 0, 2, shortImage.height()));
  EXPECT_EQ(lastLetter.top, shortInk.top) << "a caption that fits is drawn whole";
}

// A pixel matches when the sum of its red, green and blue differences is below 40, so blended edge
// pixels near the colour count too.
bool HasColour(const QImage& image, QColor colour) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue()) <
          40) {
        return true;
      }
    }
  }
  return false;
}

TEST_F(CBitmapBtnTest, CaptionColourFollowsTheState) {
  const QImage black = SolidPicture({200, 100}, Qt::black);
  m_pictures.normal = &black;
  m_pictures.over = &black;
  CBitmapBtn button;
  CreateSkinButton(button, u"W", u"BUTTON_A", m_pictures, &m_window, false, 1, 0);
  button.SetCaption("HIH");
  // A heavy weight gives the caption enough solid pixels in the pen colour to be found.
  button.m_nFontWeight = 900;
  button.m_crNormal = 0x0000FF;  // red in the skin's 0x00BBGGRR layout
  button.m_crOver = 0xFF0000;    // blue
  EXPECT_TRUE(HasColour(RenderWidget(button), Qt::red));
  EXPECT_FALSE(HasColour(RenderWidget(button), Qt::blue));
  Hover(button);
  EXPECT_TRUE(HasColour(RenderWidget(button), Qt::blue));
  EXPECT_FALSE(HasColour(RenderWidget(button), Qt::red));
}

TEST_F(CBitmapBtnTest, ReportsClicksAndOtherButtonsWithTheirValues) {
  m_window.show();
  CBitmapBtn button;
  CreateSkinButton(button, u"W", u"BUTTON_A", m_pictures, &m_window, false, 1, 0);
  button.m_nId = 7;
  QSignalSpy commands(&button, &CBitmapBtn::command);
  QSignalSpy clicks(&button, &QAbstractButton::clicked);
  QTest::mouseClick(&button, Qt::LeftButton, {}, {5, 5});
  QTest::mouseClick(&button, Qt::RightButton, {}, {5, 5});
  QTest::mouseClick(&button, Qt::MiddleButton, {}, {5, 5});
  button.m_bMiddleNotify = false;
  QTest::mouseClick(&button, Qt::MiddleButton, {}, {5, 5});
  // The left click reports the id 7, the right click 0x00FF0007 and the first middle click
  // 0xFFFF0007. The second middle click, after m_bMiddleNotify is cleared, reports nothing, and
  // only the left click emits clicked.
  ASSERT_EQ(commands.size(), 3);
  EXPECT_EQ(commands[0][0].toUInt(), 7u);
  EXPECT_EQ(commands[1][0].toUInt(), 0x00FF0007u);
  EXPECT_EQ(commands[2][0].toUInt(), 0xFFFF0007u);
  EXPECT_EQ(clicks.size(), 1);

  // Space presses it as a click does; Enter never does.
  QTest::keyClick(&button, Qt::Key_Space);
  EXPECT_EQ(clicks.size(), 2);
  QTest::keyClick(&button, Qt::Key_Return);
  QTest::keyClick(&button, Qt::Key_Enter);
  EXPECT_EQ(clicks.size(), 2);
}

TEST_F(CBitmapBtnTest, ToggleFlipsEvenWhenReleasedOutsideAndReportsBeforeRepainting) {
  m_window.show();
  CBitmapBtn button;
  CreateSkinButton(button, u"W", u"BUTTON_A", m_pictures, &m_window, false, 1, 0);
  button.m_nToggle = 1;
  int checkedWhenReported = -1;
  // The slot records Checked() when the command arrives. This shows the state has already flipped
  // when the toggle is reported.
  QObject::connect(&button, &CBitmapBtn::command, [&](quint32 value) {
    EXPECT_EQ(value, CBitmapBtn::kToggleCommand);
    checkedWhenReported = button.Checked();
  });
  QTest::mousePress(&button, Qt::LeftButton, {}, {5, 5});
  // The release at (500, 500) is far outside the 60x24 button, yet the toggle still flips.
  QTest::mouseRelease(&button, Qt::LeftButton, {}, {500, 500});
  EXPECT_EQ(button.Checked(), 1);
  EXPECT_EQ(checkedWhenReported, 1);
  // A checked toggle shows the pressed picture.
  EXPECT_TRUE(PixelsAre(RenderWidget(button), {{{30, 12}, kDown}}));
  QTest::mouseClick(&button, Qt::LeftButton, {}, {5, 5});
  EXPECT_EQ(button.Checked(), 0);
}

TEST_F(CBitmapBtnTest, HeldButtonRepeatsUntilReleasedThenClicks) {
  m_window.show();
  CBitmapBtn button;
  CreateSkinButton(button, u"W", u"BUTTON_A", m_pictures, &m_window, false, 1, 0);
  button.m_bAutoRepeat = true;
  // A 5 ms interval lets three repeats arrive quickly; each wait allows up to 2 seconds.
  button.m_nRepeatInterval = 5;
  QSignalSpy commands(&button, &CBitmapBtn::command);
  QTest::mousePress(&button, Qt::LeftButton, {}, {5, 5});
  while (commands.size() < 3) {
    ASSERT_TRUE(commands.wait(2000));
  }
  QTest::mouseRelease(&button, Qt::LeftButton, {}, {5, 5});
  const qsizetype afterRelease = commands.size();
  // Every command before the last is a repeat, and the last one, sent at the release, is the
  // click's 0.
  for (qsizetype i = 0; i + 1 < afterRelease; ++i) {
    EXPECT_EQ(commands[i][0].toUInt(), CBitmapBtn::kRepeatCommand);
  }
  EXPECT_EQ(commands.last()[0].toUInt(), 0u) << "the click follows at the release";
  // Nothing repeats once released.
  QTest::qWait(0);
  EXPECT_FALSE(commands.wait(50));
}

TEST_F(CBitmapBtnTest, HoverMovesFromOneButtonToTheNextWithoutAGap) {
  m_window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
  CBitmapBtn a;
  CBitmapBtn b;
  CreateSkinButton(a, u"W", u"BUTTON_A", m_pictures, &m_window, false, 1, 0);
  CreateSkinButton(b, u"W", u"BUTTON_B", m_pictures, &m_window, false, 1, 0);
  QSignalSpy moves(&b, &CBitmapBtn::mouseMoved);
  // Pixel (10, 90) lies below both buttons, which span y 20..44, so the pointer starts on neither.
  QTest::mouseMove(&m_window, {10, 90});
  QTest::mouseMove(&m_window, {40, 30});
  EXPECT_TRUE(a.IsHover());
  EXPECT_FALSE(b.IsHover());
  // Pixel (100, 30) is inside BUTTON_B (x 90..150), so a single move takes hover from A to B.
  QTest::mouseMove(&m_window, {100, 30});
  EXPECT_FALSE(a.IsHover());
  EXPECT_TRUE(b.IsHover());
  EXPECT_TRUE(PixelsAre(RenderWidget(b), {{{30, 12}, kOver}}));
  ASSERT_FALSE(moves.isEmpty());
  // mouseMoved carries the pointer's global position.
  EXPECT_EQ(moves.last()[0].toPoint(), m_window.mapToGlobal(QPoint(100, 30)));
  QTest::mouseMove(&m_window, {10, 90});
  EXPECT_FALSE(b.IsHover());
}

TEST_F(CBitmapBtnTest, AButtonDisabledUnderThePointerLooksDisabled) {
  m_window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
  CBitmapBtn button;
  CreateSkinButton(button, u"W", u"BUTTON_A", m_pictures, &m_window, false, 1, 0);
  QTest::mouseMove(&m_window, {40, 30});
  ASSERT_TRUE(button.IsHover());
  // Disabling a hovered button drops its hover, so the disabled picture shows. In the table, hover
  // arrives after disabling and the hover picture shows.
  button.setEnabled(false);
  EXPECT_FALSE(button.IsHover());
  EXPECT_TRUE(PixelsAre(RenderWidget(button), {{{30, 12}, kDisable}}));
}

TEST_F(CBitmapBtnTest, AccessibleNameIsTheCaptionOrTheSkinsNameForItButNeverTheKey) {
  // BUTTON_A has a caption in W, BUTTON_B only a name in ACCESSIBLE, and BUTTON_C has neither.
  m_pSkin->SetDocuments(
      "<S/>", "<S><W><BUTTON_A>Install</BUTTON_A></W><ACCESSIBLE><BUTTON_B>Close</BUTTON_B></ACCESSIBLE></S>",
      "<B><W><BUTTON_A>a,30,20,60,24</BUTTON_A><BUTTON_B>b,90,20,60,24</BUTTON_B>"
      "<BUTTON_C>c,150,20,20,24</BUTTON_C></W></B>");
  CBitmapBtn captioned;
  CBitmapBtn bare;
  CBitmapBtn unnamed;
  CreateSkinButton(captioned, u"W", u"BUTTON_A", m_pictures, &m_window, true, 1, 0);
  CreateSkinButton(bare, u"W", u"BUTTON_B", m_pictures, &m_window, true, 1, 0);
  CreateSkinButton(unnamed, u"W", u"BUTTON_C", m_pictures, &m_window, true, 1, 0);
  EXPECT_EQ(captioned.accessibleName(), QStringLiteral("Install"));
  EXPECT_EQ(bare.accessibleName(), QStringLiteral("Close"));
  // With neither a caption nor an ACCESSIBLE name the accessible name is empty, not the key. The
  // object name still holds the key.
  EXPECT_EQ(unnamed.accessibleName(), QString());
  EXPECT_EQ(unnamed.objectName(), QStringLiteral("BUTTON_C")) << "tools still find it by its key";
}

}  // namespace
