#include <gtest/gtest.h>

#include "app/core/CatalogRefresh.h"
#include "tests/support/QtPrinters.h"

namespace {

TEST(CatalogRefresh, OnlyAResultOtherThanSuccessCountsAsAFailure) {
  EXPECT_FALSE(DownloadFailed(u""));  // skipped, or no connection at all
  EXPECT_FALSE(DownloadFailed(u"Success"));
  EXPECT_TRUE(DownloadFailed(u"success"));
  EXPECT_TRUE(DownloadFailed(u"HTTP status 404"));
}

TEST(CatalogRefresh, TheMarkerNamesTheCatalogWheneverItFailed) {
  const struct {
    const char* name;
    bool catalog;
    bool update;
    const char* marker;
  } cases[] = {
      {"neither", false, false, ""},
      {"catalog only", true, false, "#1 "},
      {"both", true, true, "#1 "},
      {"update information only", false, true, "#2 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DownloadFailureMarker(c.catalog, c.update), QString::fromLatin1(c.marker)) << c.name;
  }
}

TEST(CatalogRefresh, EveryPlaceholderOfTheMessageTakesTheMarker) {
  EXPECT_EQ(DownloadFailureText("Error %d(%d)", "#2 "), "Error #2 (#2 )");
  EXPECT_EQ(DownloadFailureText("No placeholder", "#1 "), "No placeholder");
  EXPECT_EQ(DownloadFailureText("", "#1 "), "");
  // Only "%d" is a placeholder; other percent forms stay as written.
  EXPECT_EQ(DownloadFailureText("100% %s %d", "#1 "), "100% %s #1 ");
}

}  // namespace
