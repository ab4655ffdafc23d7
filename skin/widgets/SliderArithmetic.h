#pragma once

// The arithmetic of the horizontal slider: how much of it is filled for a value,
// where its thumb sits, and which value lies under the cursor. A range whose maximum
// does not exceed its minimum shows the minimum and picks the minimum.
struct SliderRange {
  int min = 0;
  int max = 100;
};

// Width of the filled part of a slider `width` pixels wide whose thumb is
// `thumbWidth` pixels wide (0 without thumb images): the fill reaches the middle of
// the thumb, so without a thumb it is proportional to the value.
int SliderFillWidth(int width, int thumbWidth, const SliderRange& range, int value);

// The thumb's left edge for a value.
int SliderThumbX(int width, int thumbWidth, const SliderRange& range, int value);

// The value under the cursor at `x` in the owner's client coordinates for a slider
// from `left` to `right` there; rounded to the nearest value.
int SliderValueAt(int x, int left, int right, int thumbWidth, const SliderRange& range);
