/*
 * Checks the picture helpers that skins are built from. RegionFromMask turns a mask into a window
 * region, and CutPicture copies a rectangle of a picture. LoadSkinPicture and LoadSkinPicturePart
 * read BMP, JPEG, GIF and PNG files by their content, and leave the target picture as it was when
 * they fail. ControlArea bounds the buttons and sliders of a section. ShapeWindow and PaintShaped
 * keep a widget's painting inside a region. The IsolatedTest cases write their files under m_env's
 * folder.
 */
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QWidget>

#include <gtest/gtest.h>

#include "skin/widgets/SkinPictures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestSkin.h"
#include "tests/support/WidgetProbe.h"
#include "xml/XmlTree.h"

namespace {

// The region the slow way: one rectangle per non-white pixel.
QRegion RegionPixelByPixel(const QImage& mask) {
  QRegion region;
  for (int y = 0; y < mask.height(); ++y) {
    for (int x = 0; x < mask.width(); ++x) {
      // Masking off the top byte ignores alpha, so only pixels whose three colour channels are all
      // 255 fall outside.
      if ((mask.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
        region += QRect(x, y, 1, 1);
      }
    }
  }
  return region;
}

TEST(RegionFromMask, WhiteIsOutsideAndEveryOtherColourInside) {
  EXPECT_TRUE(RegionFromMask(SolidPicture({40, 30}, Qt::white)).isEmpty());
  // A null image gives an empty region rather than failing.
  EXPECT_TRUE(RegionFromMask(QImage()).isEmpty());

  QImage mask = SolidPicture({40, 30}, Qt::white);
  QPainter(&mask).fillRect(QRect(5, 7, 20, 10), Qt::black);
  EXPECT_TRUE(RegionIs(RegionFromMask(mask), QRect(5, 7, 20, 10)));
  EXPECT_EQ(RegionFromMask(mask), QRegion(QRect(5, 7, 20, 10)));

  // Almost-white pixels count as inside.
  mask.setPixel(39, 29, qRgb(255, 255, 254));
  // One channel at 254 is enough for a pixel to count as inside.
  mask.setPixel(0, 0, qRgb(254, 255, 255));
  EXPECT_TRUE(
      RegionIs(RegionFromMask(mask), QRegion(5, 7, 20, 10) + QRect(39, 29, 1, 1) + QRect(0, 0, 1, 1)));
}

TEST(RegionFromMask, MatchesThePixelsOfAnIrregularShape) {
  QImage mask = SolidPicture({97, 61}, Qt::white);
  {
    QPainter painter(&mask);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(3, 2, 80, 50));
    // Red is not white, so this block is inside too; it runs to the picture's right and bottom
    // edges (60 + 37 = 97, 40 + 21 = 61).
    painter.fillRect(QRect(60, 40, 37, 21), Qt::red);
  }
  // A fixed seed scatters the same 200 black or white pixels on every run, so a failure can be
  // repeated.
  QRandomGenerator random(7);
  for (int i = 0; i < 200; ++i) {
    mask.setPixel(random.bounded(97), random.bounded(61),
                  random.bounded(2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  }
  EXPECT_TRUE(RegionIs(RegionFromMask(mask), RegionPixelByPixel(mask)));
}

TEST(CutPicture, CopiesTheRectangleAndLeavesOutsideBlack) {
  QImage source = SolidPicture({50, 40}, Qt::blue);
  QPainter(&source).fillRect(QRect(10, 10, 5, 5), Qt::green);
  // The rectangle runs from column 10 to 54 of a 50-px picture, so cut columns 40 to 44 and pixel
  // (44, 7) lie outside the source and come out black; the green square lands at 0 to 4.
  const QImage cut = CutPicture(source, QRect(10, 10, 45, 8));
  ASSERT_EQ(cut.size(), QSize(45, 8));
  EXPECT_TRUE(
      PixelsAre(cut, {{{0, 0}, Qt::green}, {{4, 4}, Qt::green}, {{5, 0}, Qt::blue}, {{44, 7}, Qt::black}}));
  // A null source or an empty rectangle gives a null picture.
  EXPECT_TRUE(CutPicture(QImage(), QRect(0, 0, 5, 5)).isNull());
  EXPECT_TRUE(CutPicture(source, QRect()).isNull());
}

// A 1 x 1 GIF whose only pixel has colour index 0 (black).
const char kBlackGif[] =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
    "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b";

TEST_F(IsolatedTest, LoadsBmpJpegGifAndPngByContent) {
  const QImage red = SolidPicture({12, 9}, Qt::red);
  const struct {
    const char* name;
    const char* format;
  } written[] = {{"a.bmp", "BMP"}, {"b.jpg", "JPEG"}, {"c.png", "PNG"}, {"jpeg-named.bmp", "JPEG"}};
  for (const auto& w : written) {
    const QString path = m_env.Path(w.name);
    ASSERT_TRUE(red.save(path, w.format, 100)) << w.name;
    QImage picture;
    QSize size;
    ASSERT_TRUE(LoadSkinPicture(path, picture, &size)) << w.name;
    EXPECT_EQ(size, QSize(12, 9)) << w.name;
    EXPECT_TRUE(PixelsAre(picture, {{{6, 4}, Qt::red}}, 8)) << w.name;
  }
  // Subtracting one leaves out the terminating NUL of the string literal.
  ASSERT_TRUE(WriteTestFile(m_env.Path("d.gif"), QByteArray(kBlackGif, sizeof kBlackGif - 1)));
  QImage gif;
  ASSERT_TRUE(LoadSkinPicture(m_env.Path("d.gif"), gif));
  EXPECT_EQ(gif.size(), QSize(1, 1));
  EXPECT_TRUE(PixelsAre(gif, {{{0, 0}, Qt::black}}));
}

// Both a missing file and one that is not a picture return false, and neither the picture nor the
// size output is touched.
TEST_F(IsolatedTest, PictureThatCannotBeReadLeavesTheOldOne) {
  QImage picture = SolidPicture({3, 3}, Qt::green);
  QSize size(7, 7);
  EXPECT_FALSE(LoadSkinPicture(m_env.Path("missing.jpg"), picture, &size));
  ASSERT_TRUE(WriteTestFile(m_env.Path("broken.jpg"), "not a picture at all"));
  EXPECT_FALSE(LoadSkinPicture(m_env.Path("broken.jpg"), picture, &size));
  EXPECT_EQ(picture.size(), QSize(3, 3));
  EXPECT_EQ(size, QSize(7, 7));
  EXPECT_TRUE(PixelsAre(picture, {{{1, 1}, Qt::green}}));
}

// A 60 x 40 blue picture with a green band down columns 16 to 31 (whole JPEG blocks),
// written as a lossless PNG and as a JPEG, whose decoder can stop early.
TEST_F(IsolatedTest, APartDecodesFromTheCornerToItsFarCornerWithTheWholePicturesPixels) {
  QImage drawn = SolidPicture({60, 40}, Qt::blue);
  QPainter(&drawn).fillRect(QRect(16, 0, 16, 40), Qt::green);
  // The part read is from (0, 0) to the button's far corner, (20 + 10, 10 + 8) = 30 x 18.
  const QRect button(20, 10, 10, 8);
  for (const char* name : {"p.png", "p.jpg"}) {
    const QString path = m_env.Path(name);
    ASSERT_TRUE(drawn.save(path, nullptr, 95)) << name;
    QImage whole;
    ASSERT_TRUE(LoadSkinPicture(path, whole)) << name;
    QImage part;
    ASSERT_TRUE(LoadSkinPicturePart(path, button, part)) << name;
    EXPECT_EQ(part.size(), QSize(30, 18)) << name << ": from the corner to the button's far corner";
    EXPECT_EQ(CutPicture(part, button), CutPicture(whole, button)) << name;
    // The 10 x 10 cut at row 15 reaches past the part's 18 rows: part row 17 is green, and the
    // cut's row 3, part row 18, was never decoded, so CutPicture pads it black.
    EXPECT_TRUE(
        PixelsAre(CutPicture(part, QRect(20, 15, 10, 10)), {{{2, 2}, Qt::green}, {{2, 3}, Qt::black}}, 8))
        << name << ": below the part nothing was decoded";
  }
}

// A zero-width part fails just as an unreadable or missing file does.
TEST_F(IsolatedTest, APartThatCannotBeReadLeavesTheOldPicture) {
  ASSERT_TRUE(SolidPicture({20, 10}, Qt::blue).save(m_env.Path("p.png")));
  ASSERT_TRUE(WriteTestFile(m_env.Path("broken.jpg"), "not a picture at all"));
  const struct {
    const char* name;
    QString file;
    QRect part;
  } cases[] = {
      {"empty part", "p.png", QRect(5, 5, 0, 3)},
      {"broken file", "broken.jpg", QRect(0, 0, 5, 5)},
      {"missing file", "missing.png", QRect(0, 0, 5, 5)},
  };
  for (const auto& c : cases) {
    QImage picture = SolidPicture({3, 3}, Qt::green);
    EXPECT_FALSE(LoadSkinPicturePart(m_env.Path(c.file), c.part, picture)) << c.name;
    EXPECT_EQ(picture.size(), QSize(3, 3)) << c.name;
  }
}

// Only BUTTON_ and SLIDER_ entries count. A gives a right edge of 10 + 20 = 30, the slider gives a
// bottom of 40 + 4 = 44, and the nested B gives a right edge of 60 + 30 = 90. The zero-sized
// BUTTON_NONE at 500, 500 does not stretch the area.
TEST(ControlArea, ReachesFromTheCornerToTheFarthestButtonOrSlider) {
  XmlTree buttons;
  ASSERT_TRUE(buttons.ParseText(
      "<B><WIN><BUTTON_A>A,10,5,20,10</BUTTON_A><SLIDER_S>S,0,40,50,4</SLIDER_S>"
      "<STR_TEXT>T,0,0,300,300</STR_TEXT><PIC_X>P,0,0,400,400</PIC_X><SCROLL_BAR_ID>131</SCROLL_BAR_ID>"
      "<BUTTON_NONE>N,500,500,0,0</BUTTON_NONE><LIST_M>M,0,0,400,324</LIST_M>"
      "<WIN><BUTTON_B>B,60,2,30,20</BUTTON_B></WIN></WIN>"
      "<TEXTS><STR_T>T,0,0,5,5</STR_T></TEXTS></B>"));
  // Texts and pictures are drawn onto the normal picture, never cut from the others, and
  // a list may have pictures of its own; the nested section is where lookups that miss
  // in WIN go on.
  EXPECT_EQ(ControlArea(buttons, u"WIN"), QRect(0, 0, 90, 44));
  // A section holding only texts, or a section that is not there, has no control area.
  EXPECT_TRUE(ControlArea(buttons, u"TEXTS").isEmpty());
  EXPECT_TRUE(ControlArea(buttons, u"MISSING").isEmpty());
}

// ShapeWindow makes the background translucent. PaintShaped then leaves pixels outside the region
// with alpha 0 over the green fill, and it clips the painter, so the red band drawn after it shows
// only at columns 0 to 29.
TEST(ShapedWindow, ClearsOutsideTheShapeAndKeepsThePainterInsideIt) {
  QWidget window(nullptr, Qt::FramelessWindowHint);
  window.resize(40, 30);
  ShapeWindow(window, QRegion(0, 0, 30, 30));
  ASSERT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
  QImage painted(40, 30, QImage::Format_ARGB32_Premultiplied);
  painted.fill(Qt::green);
  {
    QPainter painter(&painted);
    PaintShaped(painter, window, SolidPicture({40, 30}, Qt::blue));
    // What is drawn over the background stays inside the shape too.
    painter.fillRect(QRect(0, 0, 40, 2), Qt::red);
  }
  EXPECT_EQ(painted.pixel(29, 29), QColor(Qt::blue).rgba());
  EXPECT_EQ(painted.pixel(0, 0), QColor(Qt::red).rgba());
  EXPECT_EQ(qAlpha(painted.pixel(30, 10)), 0);
  EXPECT_EQ(qAlpha(painted.pixel(35, 0)), 0);
}

// Without ShapeWindow the widget stays opaque and the whole picture is drawn.
TEST(ShapedWindow, AWidgetWithoutAShapeGetsThePlainPicture) {
  QWidget window;
  window.resize(20, 20);
  QImage painted(20, 20, QImage::Format_ARGB32_Premultiplied);
  painted.fill(Qt::transparent);
  {
    QPainter painter(&painted);
    PaintShaped(painter, window, SolidPicture({20, 20}, Qt::blue));
  }
  EXPECT_FALSE(window.testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_EQ(painted.pixel(19, 19), QColor(Qt::blue).rgba());
}

}  // namespace
