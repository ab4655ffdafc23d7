/*
 * Maps slider values to pixels and back. The track's usable length is the width minus the thumb,
 * and a shared pixels-per-step ratio is 0 for an empty range, so such a range maps every value to
 * the track's start.
 */
#include "skin/widgets/SliderArithmetic.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRounding = 0.5;

// Pixels per value step of the track the thumb travels, 0 for an empty range.
double PixelsPerStep(int travel, const SliderRange& range) {
  if (range.max <= range.min) {
    return 0.0;
  }
  return static_cast<double>(travel) / (range.max - range.min);
}

}  // namespace

int SliderFillWidth(int width, int thumbWidth, const SliderRange& range, int value) {
  // The value is clamped into the range first; a reversed range clamps to min. Example: width 110,
  // thumb 10, range 0..100, value 50: (100/100)*50 + 10/2 = 55 pixels.
  const double steps = std::clamp(value, range.min, std::max(range.min, range.max)) - range.min;
  const double fill = PixelsPerStep(width - thumbWidth, range) * steps + thumbWidth / 2;
  return std::clamp(static_cast<int>(fill), 0, std::max(0, width));
}

int SliderThumbX(int width, int thumbWidth, const SliderRange& range, int value) {
  const double steps = std::clamp(value, range.min, std::max(range.min, range.max)) - range.min;
  return static_cast<int>(PixelsPerStep(width - thumbWidth, range) * steps);
}

int SliderValueAt(int x, int left, int right, int thumbWidth, const SliderRange& range) {
  const int travel = right - left - thumbWidth;
  const int c = x - thumbWidth / 2 - left;
  if (range.max <= range.min || travel <= 0) {
    return range.min;
  }
  if (c > travel) {
    return range.max;
  }
  if (c < thumbWidth / 2) {
    return range.min;
  }
  // Adding kRounding before floor rounds to the nearest value. Example: c 49.6 steps' worth of
  // pixels gives floor(50.1) = 50.
  const double value = range.min + static_cast<double>(c) * (range.max - range.min) / travel + kRounding;
  return std::min(static_cast<int>(std::floor(value)), range.max);
}
