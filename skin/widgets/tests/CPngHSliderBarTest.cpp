/*
 * Checks the horizontal slider: how much of its width the fill picture covers for a value, how it
 * is built from a skin entry and its owner's pictures, and which values it reports while dragged
 * with the mouse. The pictures are solid, so the border between fill and back shows the value's
 * share of 300 pixels for the default range 0 to 100.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWidget>

#include "skin/widgets/CPngHSliderBar.h"
#include "skin/widgets/StatePictures.h"
#include "tests/support/TestSkin.h"
#include "tests/support/WidgetProbe.h"
#include "xml/XmlTree.h"

namespace {

const QColor kBack(0, 0, 200);
const QColor kFill(200, 0, 0);

void SendMouse(QWidget& widget, QEvent::Type type, int x, Qt::MouseButtons buttons) {
  const QPoint at(x, 5);
  // Moves carry no button of their own, while presses and releases carry the left button.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &event);
}

TEST(CPngHSliderBar, FillShowsTheValueShareOfTheWidth) {
  CPngHSliderBar slider;
  slider.SetPlace({0, 0, 300, 10, {}, 0});
  slider.SetPictures(SolidPicture(QSize(300, 10), kBack), SolidPicture(QSize(300, 10), kFill));
  // On 300 pixels, value 50 fills columns 0 to 149, value 0 fills none, and value 100 fills all of
  // them.
  const struct {
    int value;
    std::initializer_list<ExpectedPixel> pixels;
  } cases[] = {
      {50, {{{149, 5}, kFill}, {{150, 5}, kBack}}},
      {0, {{{0, 5}, kBack}, {{299, 5}, kBack}}},
      {100, {{{0, 5}, kFill}, {{299, 5}, kFill}}},
      {250, {{{299, 5}, kFill}}},  // kept at the maximum
  };
  for (const auto& c : cases) {
    slider.SetValue(c.value);
    EXPECT_TRUE(PixelsAre(RenderWidget(slider), c.pixels)) << "value " << c.value;
  }
  EXPECT_EQ(slider.Value(), 100);

  slider.SetValue(30);
  // When disabled, the disabled picture replaces both the back and the fill.
  slider.SetDisabledPicture(SolidPicture(QSize(300, 10), Qt::gray));
  slider.setEnabled(false);
  EXPECT_TRUE(PixelsAre(RenderWidget(slider), {{{0, 5}, Qt::gray}, {{299, 5}, Qt::gray}}));
}

TEST(CPngHSliderBar, CreatedFromTheSkinCutsItsPicturesFromTheOwner) {
  XmlTree buttons;
  ASSERT_TRUE(buttons.ParseText(
      QStringLiteral("<BUTTONS><DEVICE_LIST_DLG><SLIDER_PROGRESS>Progress,20,30,300,10</SLIDER_PROGRESS>"
                     "</DEVICE_LIST_DLG></BUTTONS>")));
  QImage normal = SolidPicture(QSize(400, 100), Qt::green);
  normal.setPixelColor(20, 35, kBack);  // the slider's first pixel in the owner's picture
  const QImage down = SolidPicture(QSize(400, 100), kFill);
  StatePictures pictures;
  pictures.normal = &normal;
  pictures.down = &down;
  pictures.buttons = &buttons;
  // The vertical offset moves the slider down 5 from the entry's top of 30, to y 35, while the
  // returned entry keeps 30.
  pictures.nOffsetY = 5;
  QWidget owner;
  owner.resize(400, 100);
  CPngHSliderBar slider;
  const SkinRect entry = CreateSkinSlider(slider, &owner, pictures, u"DEVICE_LIST_DLG", u"SLIDER_PROGRESS");
  EXPECT_EQ(entry.left, 20);
  EXPECT_EQ(entry.top, 30);
  EXPECT_EQ(slider.parentWidget(), &owner);
  EXPECT_EQ(slider.geometry(), QRect(20, 35, 300, 10));
  EXPECT_EQ(slider.Range().min, 0);
  EXPECT_EQ(slider.Range().max, 100);
  // The slider's back is cut from the owner's normal picture at the slider's own place, so the
  // marked pixel (20, 35) lands at (0, 0).
  EXPECT_TRUE(PixelsAre(RenderWidget(slider), {{{0, 0}, kBack}, {{1, 0}, Qt::green}}));
  slider.SetValue(50);
  // The fill is cut from the owner's down picture in the same way.
  EXPECT_TRUE(PixelsAre(RenderWidget(slider), {{{149, 0}, kFill}, {{150, 0}, Qt::green}}));
}

TEST(CPngHSliderBar, ReportsTheValuePickedWithTheMouse) {
  CPngHSliderBar slider;
  slider.SetPlace({10, 0, 310, 10, {}, 0});  // the arithmetic works in the owner's coordinates
  QSignalSpy spy(&slider, &CPngHSliderBar::valuePicked);
  SendMouse(slider, QEvent::MouseMove, 150, Qt::NoButton);
  EXPECT_EQ(spy.count(), 0) << "moving without a press picks nothing";
  // A press at 150 of 300 reports 50 with the control id, and the move to the same point adds no
  // report. The move to 400 is held at 100, and the release at 152 gives 50.7, reported as 51.
  SendMouse(slider, QEvent::MouseButtonPress, 150, Qt::LeftButton);
  EXPECT_TRUE(slider.IsDragging());
  SendMouse(slider, QEvent::MouseMove, 150, Qt::LeftButton);
  SendMouse(slider, QEvent::MouseMove, 400, Qt::LeftButton);
  SendMouse(slider, QEvent::MouseButtonRelease, 152, Qt::NoButton);
  ASSERT_EQ(spy.count(), 3);
  EXPECT_EQ(spy.at(0), (QList<QVariant>{50, CPngHSliderBar::kControlId}));
  EXPECT_EQ(spy.at(1).at(0).toInt(), 100);
  EXPECT_EQ(spy.at(2).at(0).toInt(), 51);
  EXPECT_FALSE(slider.IsDragging());
}

}  // namespace
