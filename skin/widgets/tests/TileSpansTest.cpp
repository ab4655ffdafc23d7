/*
 * Checks the span lists that stretch or repeat skin bitmaps without scaling. StretchKeepingBands
 * keeps a band at each end and repeats or cuts the middle, and ThumbSpans builds a thumb from 2-px
 * caps and a repeated middle. Each list is unrolled pixel by pixel to show gaps and overlaps.
 */
#include <gtest/gtest.h>

#include <vector>

#include "skin/widgets/TileSpans.h"

namespace {

// Where each target pixel comes from, so that a gap or an overlap shows.
std::vector<int> SourceOfEachPixel(const std::vector<CopySpan>& spans, int targetLength) {
  // -1 marks a target pixel no span has drawn; at() throws for a span that reaches past the
  // target.
  std::vector<int> source(targetLength, -1);
  for (const CopySpan& span : spans) {
    for (int i = 0; i < span.length; ++i) {
      EXPECT_EQ(source.at(span.target + i), -1) << "pixel " << span.target + i << " drawn twice";
      source.at(span.target + i) = span.source + i;
    }
  }
  return source;
}

TEST(TileSpans, StretchKeepsBothBandsAndRepeatsOrCutsTheMiddle) {
  const struct {
    const char* name;
    int source;
    int band;
    int target;
  } cases[] = {
      {"taller", 300, 30, 400}, {"shorter", 300, 30, 200}, {"much taller", 100, 30, 1000},
      {"same", 300, 30, 300},   {"odd sizes", 61, 30, 97}, {"shorter than two bands", 300, 30, 41},
  };
  for (const auto& c : cases) {
    const std::vector<int> source =
        SourceOfEachPixel(StretchKeepingBands(c.source, c.band, c.target), c.target);
    // The kept band shrinks to half of either length: 300 into 41 keeps 20 px at each end, and
    // target pixel 20 comes from the middle.
    const int keep = std::min({c.band, c.source / 2, c.target / 2});
    for (int y = 0; y < c.target; ++y) {
      ASSERT_NE(source[y], -1) << c.name << ": gap at " << y;
      if (y < keep) {
        EXPECT_EQ(source[y], y) << c.name;
      } else if (y >= c.target - keep) {
        EXPECT_EQ(source[y], c.source - (c.target - y)) << c.name;
      } else if (c.source > 2 * keep) {
        // The middle repeats source rows keep to source - keep - 1. For 300 into 400 with 30-px
        // bands it is 240 rows long, so target row 270 wraps back to source 30.
        EXPECT_EQ(source[y], keep + (y - keep) % (c.source - 2 * keep)) << c.name;
      }
    }
  }
}

TEST(TileSpans, ThumbHasTwoPixelCapsAndARepeatedMiddle) {
  // Going by the numbers, a 44-px thumb from a 26-px tile has a 2-px cap, the 22-px tile middle,
  // 18 more px of that middle from source 2, and the last 2 tile pixels at 42 and 43.
  const std::vector<CopySpan> expected{{0, 0, 2}, {2, 2, 22}, {2, 24, 18}, {24, 42, 2}};
  EXPECT_EQ(ThumbSpans(26, 44), expected);
  // A 4-px thumb is shorter than the two caps and their middle; only its spans' bounds and the
  // absence of overlaps are checked.
  SourceOfEachPixel(ThumbSpans(26, 4), 4);
  EXPECT_TRUE(ThumbSpans(26, 0).empty());
  EXPECT_TRUE(RepeatFill(0, 0, 0, 10).empty());
}

}  // namespace
