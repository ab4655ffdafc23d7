/*
 * Checks the skin scroll bar and the strips it draws from: strip sizes and tones, how the bar lays
 * out and paints its arrows, track and thumb from strip tiles, and which scroll requests presses,
 * holds, drags, hovers and the wheel produce. The test strip gives each tile its own colour, so a
 * pixel of the bar shows which column and row were drawn. Columns 0 to 3 are the up arrow, down
 * arrow, thumb and track, and rows 0 to 2 are normal, hover and pressed. The fixture answers each
 * request the way the list popup does, so the position and thumb move as they would in use.
 * Repeats are driven by calling OnRepeatTimer directly.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QWheelEvent>
#include <cstdlib>
#include <utility>

#include "skin/widgets/CSkinScrollBar.h"
#include "skin/widgets/ScrollBarStrip.h"

namespace {

constexpr int kTile = 26;

// A strip whose every tile has its own colour: red from the column, green from the
// row. The thumb tiles' two end pixels along the bar have blue 200, so that the caps
// can be told from the repeated middle.
QColor TileColor(int column, int row, bool cap = false) {
  return QColor(column * 25, row * 100, cap ? 200 : 50);
}

QImage TestStrip() {
  // The strip is nine tile columns by three rows; the horizontal bar's tiles start kHorizontal
  // columns along.
  QImage strip(9 * kTile, 3 * kTile, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&strip);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 9; ++column) {
      painter.fillRect(column * kTile, row * kTile, kTile, kTile, TileColor(column, row));
    }
    for (int column : {ScrollBarStrip::kThumb, ScrollBarStrip::kHorizontal + ScrollBarStrip::kThumb}) {
      const bool vertical = column == ScrollBarStrip::kThumb;
      // Caps run across the bar's thickness at both ends of the thumb tile: rows for the vertical
      // thumb, columns for the horizontal one.
      for (int end : {0, kTile - 2}) {
        const QRect cap = vertical ? QRect(column * kTile, row * kTile + end, kTile, 2)
                                   : QRect(column * kTile + end, row * kTile, 2, kTile);
        painter.fillRect(cap, TileColor(column, row, true));
      }
    }
  }
  return strip;
}

void SendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &event);
}

void Press(QWidget& widget, QPoint at) { SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton); }
void Release(QWidget& widget, QPoint at) { SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton); }
void Drag(QWidget& widget, QPoint at) { SendMouse(widget, QEvent::MouseMove, at, Qt::LeftButton); }
void Hover(QWidget& widget, QPoint at) { SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton); }

QList<quint32> Requests(const QSignalSpy& spy) {
  QList<quint32> values;
  for (const QList<QVariant>& call : spy) {
    values.append(call.at(0).value<quint32>());
  }
  return values;
}

// The bar of a list of 20 items with a page of 6, 200 pixels long, as the list popup
// drives it: each request moves the position the way the list moves its top index.
class ScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_bar.setGeometry(0, 0, 40, 200);
    m_bar.SetStripBitmap(TestStrip());
    // Range 0 to 19 with a page of 6 and position 0, so the last reachable position is 20 - 6 =
    // 14.
    m_bar.SetScrollInfo(0, 19, 6, 0);
    QObject::connect(&m_bar, &CSkinScrollBar::vScrollRequested, [this](quint32 wParam) {
      // The request is the low half of wParam, and a thumb position carries its value in the high
      // half. Thumb tracking is not answered here, so a drag moves the position only on release.
      const int request = wParam & 0xFFFF;
      const int position = m_bar.ScrollInfo().pos;
      if (request == kScrollLineDown) {
        m_bar.SetScrollPos(position + 1);
      } else if (request == kScrollLineUp) {
        m_bar.SetScrollPos(position - 1);
      } else if (request == kScrollPageDown) {
        m_bar.SetScrollPos(position + 6);
      } else if (request == kScrollThumbPosition) {
        m_bar.SetScrollPos(static_cast<int>(wParam >> 16));
      }
    });
  }

  QColor PixelAt(int y) { return m_bar.grab().toImage().pixelColor(kTile / 2, y); }

  CSkinScrollBar m_bar{Qt::Vertical};
};

TEST(ScrollBarStrip, TheProgramCarriesThreeStripsInEachTone) {
  for (const ScrollBarTone tone : {ScrollBarTone::kLight, ScrollBarTone::kDark}) {
    const int toneNumber = static_cast<int>(tone);
    // Each strip is 9 by 3 tiles, with tiles 26, 18 and 13 pixels square.
    EXPECT_EQ(ScrollBarStrip::Load(131, tone).size(), QSize(234, 78)) << toneNumber;
    EXPECT_EQ(ScrollBarStrip::Load(134, tone).size(), QSize(162, 54)) << toneNumber;
    EXPECT_EQ(ScrollBarStrip::Load(133, tone).size(), QSize(117, 39)) << toneNumber;
    EXPECT_EQ(ScrollBarStrip::Load(999, tone), ScrollBarStrip::Load(131, tone))
        << "an unknown id falls back to 131 of the same tone " << toneNumber;
  }
}

TEST(ScrollBarStrip, TheDarkToneHasADarkTrackAndLightArrowsAndLightStaysTheDefault) {
  const auto trackAndArrow = [](const QImage& strip) {
    const QRect track =
        ScrollBarStrip::Tile(strip.size(), ScrollBarStrip::kTrack, ScrollBarStrip::kRowNormal);
    const QRect arrow =
        ScrollBarStrip::Tile(strip.size(), ScrollBarStrip::kArrowDown, ScrollBarStrip::kRowNormal);
    // The chevron is the arrow tile's pixel furthest in lightness from the track.
    const int trackLightness = strip.pixelColor(track.center()).lightness();
    // The search starts at the track's own lightness, so any pixel further from it replaces it.
    int chevron = trackLightness;
    for (int y = arrow.top(); y <= arrow.bottom(); ++y) {
      for (int x = arrow.left(); x <= arrow.right(); ++x) {
        const int lightness = strip.pixelColor(x, y).lightness();
        if (std::abs(lightness - trackLightness) > std::abs(chevron - trackLightness)) {
          chevron = lightness;
        }
      }
    }
    return std::pair{trackLightness, chevron};
  };
  for (const int id : {131, 134, 133}) {
    const auto [darkTrack, darkArrow] = trackAndArrow(ScrollBarStrip::Load(id, ScrollBarTone::kDark));
    EXPECT_LT(darkTrack, 64) << id;
    EXPECT_GT(darkArrow, darkTrack + 100) << id << " light chevron on the dark track";
    const auto [lightTrack, lightArrow] = trackAndArrow(ScrollBarStrip::Load(id));
    EXPECT_GT(lightTrack, 192) << id;
    EXPECT_LT(lightArrow, lightTrack - 60) << id << " dark chevron on the light track";
  }
}

TEST_F(ScrollBarTest, IsOneTileThickAndPaintsArrowsTrackAndThumb) {
  EXPECT_EQ(m_bar.size(), QSize(kTile, 200));
  const ScrollBarGeometry geometry = m_bar.Geometry();
  // The track is 200 - 2 x 26 = 148 long, and six of twenty items give 148 x 6 / 20 = 44.4, cut to
  // 44.
  EXPECT_EQ(geometry.thumbLength, 44);
  // Thumb from 26 to 69: caps of two pixels at each end, the middle repeated.
  const struct {
    int y;
    QColor color;
  } pixels[] = {
      {0, TileColor(0, 0)},  {25, TileColor(0, 0)},  {26, TileColor(2, 0, true)}, {27, TileColor(2, 0, true)},
      {28, TileColor(2, 0)}, {67, TileColor(2, 0)},  {68, TileColor(2, 0, true)}, {69, TileColor(2, 0, true)},
      {70, TileColor(3, 0)}, {173, TileColor(3, 0)}, {174, TileColor(1, 0)},      {199, TileColor(1, 0)},
  };
  const QImage image = m_bar.grab().toImage();
  for (const auto& p : pixels) {
    EXPECT_EQ(image.pixelColor(kTile / 2, p.y), p.color) << "y " << p.y;
  }
}

TEST_F(ScrollBarTest, ArrowsAndTrackSendTheirPartCodes) {
  QSignalSpy spy(&m_bar, &CSkinScrollBar::vScrollRequested);
  for (int y : {190, 5, 100}) {
    // 190 is on the bottom arrow, 5 on the top arrow, and 100 on the track below the thumb. That
    // gives one line down, one line up and a page down, ending at 6.
    Press(m_bar, QPoint(5, y));
    Release(m_bar, QPoint(5, y));
  }
  EXPECT_EQ(Requests(spy), (QList<quint32>{kScrollLineDown, kScrollLineUp, kScrollPageDown}));
  EXPECT_EQ(m_bar.ScrollInfo().pos, 6);
}

TEST_F(ScrollBarTest, HeldDownArrowRepeatsAfter500ThenEvery100UntilTheEnd) {
  QSignalSpy spy(&m_bar, &CSkinScrollBar::vScrollRequested);
  Press(m_bar, QPoint(5, 190));
  EXPECT_EQ(spy.count(), 1) << "one line at once";
  // The first repeat waits 500, later ones wait 100, and 0 means no repeat is running.
  EXPECT_EQ(m_bar.RepeatPeriod(), 500);
  EXPECT_EQ(PixelAt(190), TileColor(1, 2)) << "a pressed arrow is drawn from the pressed row";

  m_bar.OnRepeatTimer();
  EXPECT_EQ(spy.count(), 2);
  EXPECT_EQ(m_bar.RepeatPeriod(), 100);
  // The bound of 30 only guards against a repeat that never stops. The loop ends at position 14,
  // the last, after 12 more requests beyond the two already counted.
  for (int tick = 0; tick < 30 && m_bar.RepeatPeriod() != 0; ++tick) {
    m_bar.OnRepeatTimer();
  }
  EXPECT_EQ(spy.count(), 14) << "positions 0 to 14, one line each";
  EXPECT_EQ(m_bar.ScrollInfo().pos, 14);
  EXPECT_EQ(m_bar.RepeatPeriod(), 0) << "the repeat stops at the end";

  Release(m_bar, QPoint(5, 190));
  EXPECT_EQ(m_bar.PressedPart(), kScrollPartNone);
  EXPECT_EQ(PixelAt(190), TileColor(1, 0));
  EXPECT_EQ(spy.count(), 14);
}

TEST_F(ScrollBarTest, RepeatWaitsWhileTheCursorIsOffThePressedPart) {
  QSignalSpy spy(&m_bar, &CSkinScrollBar::vScrollRequested);
  Press(m_bar, QPoint(5, 190));
  // Off the arrow the timer keeps running but sends nothing; back on the arrow, the next tick
  // sends again.
  Drag(m_bar, QPoint(5, 100));
  m_bar.OnRepeatTimer();
  m_bar.OnRepeatTimer();
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(m_bar.RepeatPeriod(), 100) << "still held";
  Drag(m_bar, QPoint(5, 185));
  m_bar.OnRepeatTimer();
  EXPECT_EQ(spy.count(), 2);
}

TEST_F(ScrollBarTest, HeldTrackStopsWhenTheThumbReachesTheCursor) {
  QSignalSpy spy(&m_bar, &CSkinScrollBar::vScrollRequested);
  Press(m_bar, QPoint(5, 120));          // below the thumb at 26 ... 69
  EXPECT_EQ(m_bar.ScrollInfo().pos, 6);  // thumb now at 70 ... 113
  // The thumb offset is pos x (148 - 44) / (20 - 6). Position 6 gives 44, so the thumb starts at
  // 70; position 12 gives 89, so it starts at 115 and reaches the cursor at 120, which stops the
  // repeat.
  m_bar.OnRepeatTimer();
  EXPECT_EQ(m_bar.ScrollInfo().pos, 12);  // thumb at 115 ... 158, under the cursor
  m_bar.OnRepeatTimer();
  EXPECT_EQ(spy.count(), 2);
  EXPECT_EQ(m_bar.RepeatPeriod(), 0);
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksAndStopsAtTheLastPage) {
  QSignalSpy spy(&m_bar, &CSkinScrollBar::vScrollRequested);
  // 40 is inside the thumb, so the press starts a drag and sends nothing.
  Press(m_bar, QPoint(5, 40));
  EXPECT_TRUE(m_bar.IsDragging());
  EXPECT_EQ(spy.count(), 0);
  // 52 of the 104 pixels the thumb can travel is 7 of 14 positions. Past the end the position is
  // held at 14 and not sent again, and the release then sends 14 as the final position.
  Drag(m_bar, QPoint(5, 40 + 52));
  EXPECT_EQ(PixelAt(26 + 52 + 10), TileColor(2, 2)) << "the thumb follows the drag, pressed";
  Drag(m_bar, QPoint(5, 400));
  Drag(m_bar, QPoint(5, 450));
  Release(m_bar, QPoint(5, 450));
  EXPECT_EQ(Requests(spy), (QList<quint32>{(7u << 16) | kScrollThumbTrack, (14u << 16) | kScrollThumbTrack,
                                           (14u << 16) | kScrollThumbPosition}));
  EXPECT_FALSE(m_bar.IsDragging());
  // The track position is -1 whenever no drag is running.
  EXPECT_EQ(m_bar.ScrollInfo().trackPos, -1);
  EXPECT_EQ(m_bar.ScrollInfo().pos, 14);
}

TEST_F(ScrollBarTest, HoverLightsThePartUnderTheCursorUntilItLeaves) {
  // Hover draws the part under the cursor from row 1, and moving to the thumb returns the arrow to
  // row 0.
  Hover(m_bar, QPoint(5, 5));
  EXPECT_EQ(PixelAt(5), TileColor(0, 1));
  Hover(m_bar, QPoint(5, 40));
  EXPECT_EQ(PixelAt(5), TileColor(0, 0));
  EXPECT_EQ(PixelAt(40), TileColor(2, 1));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&m_bar, &leave);
  EXPECT_EQ(PixelAt(40), TileColor(2, 0));
}

TEST_F(ScrollBarTest, WheelScrollsOneLinePerNotch) {
  QSignalSpy spy(&m_bar, &CSkinScrollBar::vScrollRequested);
  for (int delta : {-120, 120}) {
    // -120 is a line down and +120 a line up, one request per notch.
    QWheelEvent wheel(QPointF(5, 100), QPointF(5, 100), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&m_bar, &wheel);
  }
  EXPECT_EQ(Requests(spy), (QList<quint32>{kScrollLineDown, kScrollLineUp}));
}

TEST(HorizontalScrollBar, SendsItsArrowsOnceAndNothingElse) {
  CSkinScrollBar bar(Qt::Horizontal);
  bar.setGeometry(0, 0, 200, 40);
  bar.SetStripBitmap(TestStrip());
  bar.SetScrollInfo(0, 19, 6, 3);
  EXPECT_EQ(bar.size(), QSize(200, kTile));
  // The left arrow of a horizontal bar is drawn from column 4.
  EXPECT_EQ(bar.grab().toImage().pixelColor(5, kTile / 2), TileColor(4, 0));
  QSignalSpy vertical(&bar, &CSkinScrollBar::vScrollRequested);
  QSignalSpy horizontal(&bar, &CSkinScrollBar::hScrollRequested);
  // Pressing the right arrow, the track, then the left arrow: only the arrows send, each once,
  // with no repeat started, and only on the horizontal signal.
  for (int x : {195, 100, 5}) {
    Press(bar, QPoint(x, 5));
    EXPECT_EQ(bar.RepeatPeriod(), 0);
    Release(bar, QPoint(x, 5));
  }
  EXPECT_EQ(Requests(horizontal), (QList<quint32>{kScrollLineDown, kScrollLineUp}));
  EXPECT_EQ(vertical.count(), 0);
}

}  // namespace
