/*
 * Checks the drawing of skin texts. DrawSkinTextAt draws given text with the colour, font, size
 * and weight set as attributes on an entry in the button document's T section, and DrawSkinText
 * takes its text from the string document under the same key. Each Draw call checks that the
 * painter's pen and font are put back afterwards. MenuItemCaption maps command ids to FUNC_LIST
 * captions. The helpers look for ink on a black canvas.
 */
#include <QPainter>

#include <gtest/gtest.h>

#include "skin/widgets/SkinText.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestSkin.h"

namespace {

// Rows of IMAGE that hold ink (any pixel that is not black).
QList<int> InkRows(const QImage& image) {
  // Each row is added once; the break stops at the row's first lit pixel.
  QList<int> rows;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFF) != 0) {
        rows.append(y);
        break;
      }
    }
  }
  return rows;
}

// Counts runs of consecutive rows, so rows 3, 4, 5, 9 and 10 make 2 bands, one per line of text.
int Bands(const QList<int>& rows) {
  int bands = 0;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    bands += (i == 0 || rows[i] != rows[i - 1] + 1) ? 1 : 0;
  }
  return bands;
}

// Compares colour channels only, ignoring alpha.
bool Has(const QImage& image, QRgb colour) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
        return true;
      }
    }
  }
  return false;
}

class SkinTextTest : public IsolatedTest {
 protected:
  // COLOR is a decimal number: 255 fills only the low byte and 16777215 fills all three.
  void SetUp() override {
    m_pSkin = std::make_unique<TestSkin>(m_env.Path("program/"));
    m_pSkin->SetDocuments(
        "<S/>",
        "<S><T><TWO>First\\r\\nSecond</TWO></T>"
        "<FUNC_LIST><SW_VERSION>Version</SW_VERSION><QUIT>Quit</QUIT></FUNC_LIST></S>",
        "<B><T><RED COLOR='255'>r,0,0,200,100</RED>"
        "<WHITE COLOR='16777215' FONT='Noto Sans' SIZE='30' WEIGHT='900'>w,0,0,200,100</WHITE>"
        "<TWO COLOR='16777215'>two,0,0,200,100</TWO>"
        "<MISSING COLOR='16777215'>m,0,0,200,100</MISSING>"
        "<FONTONLY FONT='Noto Sans' COLOR='16777215'>f,0,0,200,100</FONTONLY></T></B>");
  }
  // The painter gets a green pen and its own pixel size first, so that an entry without those
  // attributes draws with them and the check after the call shows they were restored.
  QImage Draw(const char16_t* key, const QString& text, int flags, int painterPixelSize = 14) {
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(painterPixelSize);
    painter.setFont(font);
    painter.setPen(Qt::green);
    DrawSkinTextAt(u"T", key, painter, text, flags);
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green)) << "the colour is restored";
    EXPECT_EQ(painter.font().pixelSize(), painterPixelSize) << "the font is restored";
    return image;
  }
  std::unique_ptr<TestSkin> m_pSkin;
};

TEST_F(SkinTextTest, ColourIsReadInTheSkinsByteOrder) {
  // COLOR 255 draws red, not blue, so the lowest byte is read as red.
  const QImage red = Draw(u"RED", "MMMM", kTextLeft | kTextSingleLine);
  EXPECT_TRUE(Has(red, qRgb(255, 0, 0)));
  EXPECT_FALSE(Has(red, qRgb(0, 0, 255)));
  EXPECT_TRUE(Has(Draw(u"WHITE", "MMMM", kTextLeft | kTextSingleLine), qRgb(255, 255, 255)));
}

TEST_F(SkinTextTest, LineBreakEscapeGivesTwoLinesOnlyWhenTheFlagsAllowThem) {
  // The doubled backslashes put the two-character escapes \r and \n into the text, not control
  // characters; kTextLeft turns them into a second line, and kPopupTextFormat keeps one.
  EXPECT_EQ(Bands(InkRows(Draw(u"TWO", "Ab\\r\\nCd", kTextLeft))), 2);
  EXPECT_EQ(Bands(InkRows(Draw(u"TWO", "Ab\\r\\nCd", kPopupTextFormat))), 1);
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  // The string document's TWO holds the same escapes, and they split it into two lines here too.
  DrawSkinText(u"T", u"TWO", painter, kTextLeft);
  EXPECT_EQ(Bands(InkRows(image)), 2);
}

// FONTONLY names a face without SIZE and keeps the painter's 60-px font; WHITE's SIZE 30 gives
// fewer ink rows.
TEST_F(SkinTextTest, FontNeedsBothFaceAndSize) {
  const int ownFont = InkRows(Draw(u"WHITE", "H", kTextLeft, 60)).size();
  const int painterFont = InkRows(Draw(u"FONTONLY", "H", kTextLeft, 60)).size();
  EXPECT_GT(painterFont, 35) << "FONT without SIZE keeps the painter's 60-pixel font";
  EXPECT_LT(ownFont, 30) << "FONT with SIZE 30 draws smaller";
}

TEST_F(SkinTextTest, MissingTextOrEntryDrawsNothing) {
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  // MISSING has a style but no string, and NO_ENTRY has no style entry; neither leaves ink.
  DrawSkinText(u"T", u"MISSING", painter, kTextLeft);
  DrawSkinTextAt(u"T", u"NO_ENTRY", painter, "text", kTextLeft);
  painter.end();
  EXPECT_TRUE(InkRows(image).isEmpty());
}

TEST_F(SkinTextTest, MenuCaptionsByCommandId) {
  // Id 4096 gives SW_VERSION's caption and 4101 gives QUIT's; 4097, and the ids just outside 4096
  // to 4101, give an empty string.
  EXPECT_EQ(MenuItemCaption(4096), QStringLiteral("Version"));
  EXPECT_EQ(MenuItemCaption(4101), QStringLiteral("Quit"));
  EXPECT_EQ(MenuItemCaption(4097), QString());
  EXPECT_EQ(MenuItemCaption(4095), QString());
  EXPECT_EQ(MenuItemCaption(4102), QString());
}

}  // namespace
