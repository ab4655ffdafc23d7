/*
 * Checks the CDMarker bar on a 200 by 50 parent. The fixture gives the bar a 100 by 10 rectangle,
 * a black background picture and a white fill picture, so the colours grabbed from its middle row
 * show where the fill ends.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "setup/CDMarker.h"

namespace {

struct MarkerFixture : ::testing::Test {
  MarkerFixture() {
    parent.resize(200, 50);
    marker = new CDMarker(&parent);
    marker->Create(QRect(10, 20, 100, 10));
    QImage background(200, 50, QImage::Format_RGB32);
    background.fill(Qt::black);
    QImage fill(200, 50, QImage::Format_RGB32);
    fill.fill(Qt::white);
    marker->SetPictures(background, fill);
  }
  // The colour drawn at X of the bar's middle row.
  QRgb PixelAt(int x) { return marker->grab().toImage().pixel(x, 5); }

  QWidget parent;
  CDMarker* marker = nullptr;
};

}  // namespace

TEST_F(MarkerFixture, FillFollowsThePositionAndOutOfRangeShowsTheMinimum) {
  marker->SetRange(1, 132);
  marker->SetPosition(66);
  // (66 - 1) * 100 / 131 = 6500 / 131, which is 49 in integer division, so x 10 lies inside the
  // white fill and x 90 on the black background.
  EXPECT_EQ(marker->FillWidth(), (66 - 1) * 100 / 131);
  EXPECT_EQ(PixelAt(10), qRgb(255, 255, 255));
  EXPECT_EQ(PixelAt(90), qRgb(0, 0, 0));
  marker->SetPosition(132);
  EXPECT_EQ(PixelAt(99), qRgb(255, 255, 255));
  // A position above the maximum, like one below the minimum, is stored as the minimum and leaves
  // no fill at all.
  marker->SetPosition(133);
  EXPECT_EQ(marker->Position(), 1);
  EXPECT_EQ(marker->FillWidth(), 0);
  EXPECT_EQ(PixelAt(0), qRgb(0, 0, 0));
  marker->SetPosition(0);
  EXPECT_EQ(marker->Position(), 1);
}

TEST_F(MarkerFixture, EmptyRangeIsWidenedSoPaintingNeverDividesByZero) {
  marker->SetRange(5, 5);
  EXPECT_GT(marker->Maximum(), marker->Minimum());
  marker->SetPosition(5);
  EXPECT_EQ(PixelAt(50), qRgb(0, 0, 0));
}
