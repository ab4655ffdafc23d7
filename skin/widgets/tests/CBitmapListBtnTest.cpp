/*
 * Checks how a list button draws its caption, icon, tile picture and marker, which clicks it
 * reports, and which picture and colour it picks for each state. Each test gives the button plain
 * solid pictures so that anything drawn on top stands out. It then renders the button and either
 * compares chosen pixels or scans for the first column of a colour. Picture must run before any
 * drawing, since it sets both the button's size and all four state pictures.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include "skin/widgets/CBitmapListBtn.h"
#include "skin/widgets/ListIcons.h"
#include "tests/support/TestSkin.h"
#include "tests/support/WidgetProbe.h"

namespace {

const QColor kBack(250, 250, 250);
const QColor kPicture(255, 0, 255);

// The leftmost column of IMAGE holding a pixel of COLOUR, -1 when there is none.
int LeftmostColumnOf(const QImage& image, QColor colour, int fromX = 0) {
  // Columns are the outer loop, so the first hit is the smallest x rather than the first row
  // holding the colour.
  for (int x = fromX; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (image.pixelColor(x, y) == colour) {
        return x;
      }
    }
  }
  return -1;
}

void Picture(CBitmapListBtn& button, QSize size) {
  button.resize(size);
  const QImage back = SolidPicture(size, kBack);
  button.SetPictures(back, back, back, back);
}

TEST(CBitmapListBtn, IconAtTheLeftShiftsTheCaptionByItsWidth) {
  CBitmapListBtn row;
  Picture(row, QSize(200, 30));
  row.m_nAlign = CBitmapBtn::kAlignLeft;
  row.m_crNormal = 0x0000FF;  // red, in the skin's 0x00BBGGRR layout
  row.SetCaption(QStringLiteral("Caption"), 0, -1);
  const int plain = LeftmostColumnOf(RenderWidget(row), Qt::red);
  ASSERT_GE(plain, 0);
  row.SetIcon(kSubItemArrowIcon, 0, 2);
  // Starting at column 13 skips the columns the icon can cover, so only the caption's red can
  // match.
  const int withIcon = LeftmostColumnOf(RenderWidget(row), Qt::red, 13);
  EXPECT_EQ(withIcon, plain + 13);
}

TEST(CBitmapListBtn, SubItemArrowAtTheRightEdgeLeavesTheCaptionItsWidth) {
  CBitmapListBtn row;
  Picture(row, QSize(200, 30));
  row.SetIcon(kSubItemArrowIcon, 200 - 19, 0);
  const QImage image = RenderWidget(row);
  // The arrow's grey starts 4 columns into its 19-column slot: 181 + 4 = 185.
  EXPECT_EQ(LeftmostColumnOf(image, QColor(0x6b, 0x72, 0x80)), 200 - 19 + 4);
  EXPECT_TRUE(PixelsAre(image, {{{200 - 19, 0}, kBack}})) << "the arrow's black is transparent";
}

TEST(CBitmapListBtn, TilePictureIsCentredAndOnlyEverShrunk) {
  // The picture area of a 200 x 200 tile: from (10, 10), 170 x 160.
  const struct {
    const char* name;
    QSize picture;
    QRect shown;
  } cases[] = {
      {"smaller: own size, centred", QSize(20, 20), QRect(85, 80, 20, 20)},
      {"wider: shrunk to the width", QSize(340, 80), QRect(10, 70, 170, 40)},
      {"taller: shrunk to the height", QSize(40, 320), QRect(85, 10, 20, 160)},
  };
  // Each case scales by the smaller of 170 / width and 160 / height, capped at 1, and then
  // centres. For example, 340 x 80 becomes 170 x 40 at y = 10 + (160 - 40) / 2 = 70, while 20 x 20
  // keeps its size and sits at (10 + 75, 10 + 70).
  for (const auto& c : cases) {
    CBitmapListBtn tile;
    Picture(tile, QSize(200, 200));
    // Rich mode 1 makes the button draw a tile, with the reader's picture placed inside the
    // picture area.
    tile.m_nRichMode = 1;
    int record = 0;
    tile.SetUserData(&record);
    // The reader ignores the pointer it is given; only the picture it returns matters to these
    // cases.
    tile.SetTileReader([&c](void*) { return CBitmapListBtn::TileRecord{SolidPicture(c.picture, kPicture)}; });
    const QRect& r = c.shown;
    // Corner pixels inside the rectangle, plus one pixel beyond each edge, pin down the exact
    // rectangle that was drawn.
    EXPECT_TRUE(PixelsAre(RenderWidget(tile), {{r.topLeft(), kPicture},
                                               {r.bottomRight(), kPicture},
                                               {r.topLeft() - QPoint(1, 0), kBack},
                                               {r.topLeft() - QPoint(0, 1), kBack},
                                               {r.bottomRight() + QPoint(1, 0), kBack},
                                               {r.bottomRight() + QPoint(0, 1), kBack}}))
        << c.name;
  }
}

TEST(CBitmapListBtn, PressOnTheMarkerOrSecondTextReportsLikeARightClick) {
  CBitmapListBtn tile;
  Picture(tile, QSize(200, 200));
  tile.m_nRichMode = 1;
  const QImage marks = SolidPicture(QSize(200, 200), Qt::green);
  tile.SetMarker(marks, marks, marks, QRect(0, 0, 16, 16), QPoint(10, 170));
  tile.SetSecondText(QStringLiteral("Link"), QRect(30, 170, 60, 16), 12);
  QSignalSpy spy(&tile, &CBitmapBtn::command);
  // The first point falls in the 16 x 16 marker at (10, 170), the second in the text rectangle
  // spanning x 30 to 89, and the third in neither.
  for (const QPoint at : {QPoint(12, 172), QPoint(40, 175), QPoint(150, 50)}) {
    QMouseEvent press(QEvent::MouseButtonPress, at, tile.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&tile, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, tile.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&tile, &release);
  }
  QList<quint32> commands;
  for (const QList<QVariant>& call : spy) {
    commands.append(call.at(0).value<quint32>());
  }
  // Marker and text: the right-click code, then the ordinary click; elsewhere the click only.
  EXPECT_EQ(commands, (QList<quint32>{0x00FF0000, 0, 0x00FF0000, 0, 0}));
  // The inactive marker is drawn, vertically centred on the second text.
  EXPECT_TRUE(PixelsAre(RenderWidget(tile), {{{10, 170}, Qt::green}, {{25, 185}, Qt::green}}));
}

TEST(CBitmapListBtn, ListRowsUseTheListDrawingTable) {
  using Picture = CBitmapBtn::Picture;
  using Colour = CBitmapBtn::Colour;
  const struct {
    const char* name;
    CBitmapBtn::State state;
    CBitmapBtn::Look look;
  } cases[] = {
      {"checked row", {false, false, true, false, false}, {Picture::Down, Colour::Over}},
      {"pressed row", {false, false, false, true, true}, {Picture::Down, Colour::Down}},
      {"hovered row", {false, false, false, true, false}, {Picture::Over, Colour::Over}},
      {"disabled row", {false, true, false, false, false}, {Picture::Disable, Colour::Disabled}},
      {"checked toggle", {true, false, true, true, false}, {Picture::Down, Colour::Down}},
      {"disabled checked toggle", {true, true, true, false, false}, {Picture::Disable, Colour::Disabled}},
  };
  for (const auto& c : cases) {
    // A disabled state takes the Disable look even when checked, and a checked row without a press
    // shows the down picture with the over colour.
    EXPECT_EQ(CBitmapListBtn::ChooseListLook(c.state), c.look) << c.name;
  }
}

}  // namespace
