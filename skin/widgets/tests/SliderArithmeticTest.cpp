/*
 * Checks the slider arithmetic that maps between values and pixels. SliderFillWidth and
 * SliderThumbX place the fill and the thumb for a value, and SliderValueAt turns a cursor x
 * between the slider's left and right into a value kept inside the range.
 */
#include <gtest/gtest.h>

#include "skin/widgets/SliderArithmetic.h"

namespace {

// Without a thumb the fill is width * value share: 300 * 50 / 100 = 150. A 20-px thumb travels 280
// px, so at 50 it starts at 140 and its middle, where the fill ends, is 150; at 0 the fill is 10.
// Values outside the range are clamped, and an empty range fills nothing.
TEST(SliderArithmetic, FillReachesTheValueShareOrTheThumbMiddle) {
  const struct {
    const char* name;
    int width;
    int thumb;
    SliderRange range;
    int value;
    int fill;
  } cases[] = {
      {"50 on a 300-px slider", 300, 0, {0, 100}, 50, 150},
      {"empty", 300, 0, {0, 100}, 0, 0},
      {"full", 300, 0, {0, 100}, 100, 300},
      {"a value past the maximum fills it all", 300, 0, {0, 100}, 250, 300},
      {"a negative value fills nothing", 300, 0, {0, 100}, -5, 0},
      {"with a 20-px thumb the fill ends at its middle", 300, 20, {0, 100}, 50, 150},
      {"a 20-px thumb at the start", 300, 20, {0, 100}, 0, 10},
      {"an empty range", 300, 0, {5, 5}, 5, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SliderFillWidth(c.width, c.thumb, c.range, c.value), c.fill) << c.name;
  }
  EXPECT_EQ(SliderThumbX(300, 20, {0, 100}, 50), 140);
  EXPECT_EQ(SliderThumbX(300, 20, {0, 100}, 100), 280);
}

// Without a thumb, x = 161 is 151 of 300 px, 50.33, which rounds to 50, while 162 gives 50.67 and
// rounds to 51.
TEST(SliderArithmetic, ValueUnderTheCursorIsRoundedAndKeptInRange) {
  // A slider from x = 10 to 310 in its owner.
  const struct {
    int x;
    int thumb;
    int value;
  } cases[] = {
      {160, 0, 50},  // exactly half way
      {161, 0, 50},  // 50.33 rounds down
      {162, 0, 51},  // 50.67 rounds up
      {10, 0, 0},     {5, 0, 0},     {310, 0, 100},
      {400, 0, 100},  {160, 20, 50},  // the thumb's middle follows the cursor
      {25, 20, 0},                    // left of the thumb's travel
      {310, 20, 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SliderValueAt(c.x, 10, 310, c.thumb, {0, 100}), c.value) << "x " << c.x << " thumb " << c.thumb;
  }
  // An empty range gives its only value, and a slider narrower than its thumb gives 0.
  EXPECT_EQ(SliderValueAt(200, 10, 310, 0, {7, 7}), 7);
  EXPECT_EQ(SliderValueAt(200, 10, 15, 20, {0, 100}), 0);
}

}  // namespace
