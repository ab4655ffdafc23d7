#pragma once

#include <vector>

// One straight copy of `length` pixels from `source` to `target` along one axis.
struct CopySpan {
  int source = 0;
  int target = 0;
  int length = 0;

  friend bool operator==(const CopySpan&, const CopySpan&) = default;
};

// Fills `targetLength` pixels from `targetStart` by repeating the source run
// [sourceStart, sourceStart + sourceLength); the last copy is cut. An empty source
// gives no spans.
std::vector<CopySpan> RepeatFill(int sourceStart, int sourceLength, int targetStart, int targetLength);

// Stretches a picture of `sourceLength` to `targetLength` along one axis keeping a
// leading and a trailing band of `band` pixels as they are and repeating (or cutting)
// the middle to fill. When the source or the target is too short for two whole
// bands, each band shrinks to half of it.
std::vector<CopySpan> StretchKeepingBands(int sourceLength, int band, int targetLength);

// A scroll bar thumb of `thumbLength` pixels made from a tile of `tileLength`: two
// pixels at each end are copied as caps and the middle repeats the rest of the tile.
std::vector<CopySpan> ThumbSpans(int tileLength, int thumbLength);
