/*
 * Plans stretching a picture along one axis as lists of straight copies. RepeatFill tiles a source
 * run over a target run. StretchKeepingBands and ThumbSpans keep end bands as they are and build
 * their middles with RepeatFill.
 */
#include "skin/widgets/TileSpans.h"

#include <algorithm>

std::vector<CopySpan> RepeatFill(int sourceStart, int sourceLength, int targetStart, int targetLength) {
  std::vector<CopySpan> spans;
  if (sourceLength <= 0) {
    return spans;
  }
  // Example: a source of 4 over a target of 10 gives copies of 4, 4 and 2 at target offsets 0, 4
  // and 8.
  for (int done = 0; done < targetLength; done += sourceLength) {
    spans.push_back({sourceStart, targetStart + done, std::min(sourceLength, targetLength - done)});
  }
  return spans;
}

std::vector<CopySpan> StretchKeepingBands(int sourceLength, int band, int targetLength) {
  std::vector<CopySpan> spans;
  if (sourceLength <= 0 || targetLength <= 0) {
    return spans;
  }
  // Example: band 2, source 3, target 10 gives keep = min(2, 1, 5) = 1. That leaves a source
  // middle of 1, repeated over a target middle of 8.
  const int keep = std::max(0, std::min({band, sourceLength / 2, targetLength / 2}));
  if (keep > 0) {
    spans.push_back({0, 0, keep});
  }
  const int middleSource = sourceLength - 2 * keep;
  const int middleTarget = targetLength - 2 * keep;
  if (middleSource > 0) {
    const std::vector<CopySpan> middle = RepeatFill(keep, middleSource, keep, middleTarget);
    spans.insert(spans.end(), middle.begin(), middle.end());
  } else if (middleTarget > 0) {
    // Nothing between the bands to repeat (an odd target over an even source):
    // the last row of the leading band fills the gap.
    const std::vector<CopySpan> middle = RepeatFill(std::max(0, keep - 1), 1, keep, middleTarget);
    spans.insert(spans.end(), middle.begin(), middle.end());
  }
  if (keep > 0) {
    spans.push_back({sourceLength - keep, targetLength - keep, keep});
  }
  return spans;
}

std::vector<CopySpan> ThumbSpans(int tileLength, int thumbLength) {
  constexpr int kCap = 2;
  if (thumbLength <= 0 || tileLength <= 0) {
    return {};
  }
  // Short thumbs or tiles fall back to band stretching, where the caps shrink to half the length.
  // Example: a 3-pixel thumb from a 10-pixel tile gets 1-pixel caps.
  if (thumbLength <= 2 * kCap || tileLength <= 2 * kCap) {
    return StretchKeepingBands(tileLength, kCap, thumbLength);
  }
  std::vector<CopySpan> spans{{0, 0, kCap}};
  const std::vector<CopySpan> middle = RepeatFill(kCap, tileLength - 2 * kCap, kCap, thumbLength - 2 * kCap);
  spans.insert(spans.end(), middle.begin(), middle.end());
  spans.push_back({tileLength - kCap, thumbLength - kCap, kCap});
  return spans;
}
