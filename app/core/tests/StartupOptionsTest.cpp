/*
 * ParseCommandLine reads the debug switch and one language from whole, case-insensitive words, and
 * ignores any other word.
 */
#include <gtest/gtest.h>

#include "app/core/StartupOptions.h"
#include "tests/support/QtPrinters.h"

namespace {

// A word matches only whole, so "--en" and "english" are ignored. The first language word wins
// ("german" then "french" gives 1), 255 means no language was given, and "debug" anywhere turns
// debug on.
TEST(ParseCommandLine, ReadsWholeWordsWithoutRegardToCase) {
  const struct {
    QStringList args;
    bool debug;
    int language;
  } cases[] = {
      {{}, false, 255},
      {{"EN"}, false, 0},
      {{"En"}, false, 0},
      {{"--en"}, false, 255},
      {{"/en"}, false, 255},
      {{"english"}, false, 255},
      {{"german", "french"}, false, 1},
      {{"french", "german"}, false, 2},
      {{"debug"}, true, 255},
      {{"true", "DEBUG", "french"}, true, 1},
      {{"cs"}, false, 9},
      {{"spanish"}, false, 10},
      {{"ct"}, false, 11},
      {{"swedish"}, false, 16},
      {{"viet_nam", "bogus"}, false, 15},
  };
  for (const auto& c : cases) {
    const StartupOptions options = ParseCommandLine(c.args);
    EXPECT_EQ(options.debug, c.debug) << c.args.join(' ').toStdString();
    EXPECT_EQ(options.language, c.language) << c.args.join(' ').toStdString();
  }
}

}  // namespace
