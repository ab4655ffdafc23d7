// The skin's colours where they carry text or show a control's state, checked by
// their WCAG contrast ratio rather than by eye.

#include "skin-data/Contrast.h"
#include "skin-data/SkinPalette.h"

#include <gtest/gtest.h>

using namespace skindata;
using namespace skindata::palette;

TEST(Contrast, FollowsTheWcagFormula) {
  EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(kAccent, kAccent), 1.0, 1e-9);
  // Reference values: #777777 on white is just under 4.5, pure red on white 4.0.
  EXPECT_NEAR(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
  EXPECT_NEAR(ContrastRatio(QColor(0xff, 0x00, 0x00), Qt::white), 4.0, 0.01);
}

TEST(SkinPalette, EveryCaptionReadsOnItsSurface) {
  struct Pair {
    const char* where;
    QColor text;
    QColor surface;
  };
  const Pair pairs[] = {
      // The accent as the red of every red caption.
      {"popup and uninstaller button at rest", kAccent, kWhite},
      {"selected or hovered device name and link caption", kAccent, kListBack},
      {"settings menu item under the mouse", kAccent, kWhite},
      {"installer button under the mouse", kAccent, kWhite},
      {"installer button pressed", kAccent, kLightPressed},
      {"reached installer step", kAccent, kCard},
      {"download failure caption, under the status strip", kAccent, kCard},
      // White captions on the dark buttons of the rule, in each state.
      {"panel button at rest", kTextWhite, kButton},
      {"panel button under the mouse", kTextWhite, kButtonRaised.lighter(112)},
      {"panel button pressed", kTextWhite, kButtonSunken},
      {"status strip button", kTextWhite, kButtonRaised},
      {"header button at rest", kTextWhite, kPill},
      {"header button under the mouse", kTextWhite, kButtonRaised},
      {"popup button under the mouse", kTextWhite, kButton},
      {"popup button pressed", kTextWhite, kButtonSunken},
      {"installer button at rest", kTextWhite, kButton},
      {"popup title", kTextWhite, kHeader},
      // Other texts.
      {"device name at rest", kTextDark, kListBack},
      {"settings menu item", kTextDark, kWhite},
      {"popup message", kTextBody, kCard},
      {"installer body text", kTextMuted, kPanel},
      {"language list item", kTextList, kLanguageList},
      {"language list item under the mouse", kTextListHover, kLanguageList},
  };
  for (const Pair& pair : pairs) {
    EXPECT_GE(ContrastRatio(pair.text, pair.surface), 4.5) << pair.where;
  }
}

TEST(SkinPalette, TheLinkToggleShowsItsStateAgainstTheList) {
  // Parts of a control that show its state need 3:1 against what is around them.
  EXPECT_GE(ContrastRatio(kToggleOff, kListBack), 3.0) << "link off track";
  EXPECT_GE(ContrastRatio(kWhite, kToggleOff), 3.0) << "knob on the off track";
  EXPECT_GE(ContrastRatio(kAccent, kListBack), 3.0) << "link on track";
  EXPECT_GE(ContrastRatio(kWhite, kAccent), 3.0) << "knob on the on track";
}

TEST(SkinPalette, TheDarkScrollBarSitsQuietlyBesideTheLanguageListAndShowsItsParts) {
  // The track is a dark column next to the rows, close to their surface.
  EXPECT_LT(RelativeLuminance(kScrollTrackDark), 0.05);
  EXPECT_LT(ContrastRatio(kScrollTrackDark, kLanguageList), 1.5);
  // Arrows and thumb show where to click: 3:1 against what is behind them.
  EXPECT_GE(ContrastRatio(kScrollArrowDark, kScrollTrackDark), 3.0) << "arrow at rest";
  EXPECT_GE(ContrastRatio(kScrollArrowDark, kScrollArrowBackDarkHover), 3.0) << "arrow under the mouse";
  EXPECT_GE(ContrastRatio(kWhite, kAccent), 3.0) << "arrow pressed";
  EXPECT_GE(ContrastRatio(kScrollThumbDark, kScrollTrackDark), 3.0) << "thumb at rest";
  EXPECT_GE(ContrastRatio(kScrollThumbDarkHover, kScrollTrackDark), 3.0) << "thumb under the mouse";
}
