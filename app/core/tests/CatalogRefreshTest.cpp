#include <gtest/gtest.h>

#include "app/core/CatalogRefresh.h"
#include "tests/support/QtPrinters.h"

namespace {

TEST(CatalogRefresh, EveryDownloadMadeFailsUnlessItsResultIsSuccess) {
  EXPECT_FALSE(DownloadFailed(true, u"Success"));
  EXPECT_TRUE(DownloadFailed(true, u""));  // no connection could be made
  EXPECT_TRUE(DownloadFailed(true, u"success"));
  EXPECT_TRUE(DownloadFailed(true, u"Not Found"));
  // Skipped in debug mode: whatever result is left over does not count.
  EXPECT_FALSE(DownloadFailed(false, u""));
  EXPECT_FALSE(DownloadFailed(false, u"Not Found"));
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

// The cause a person is told: the refresh's own refusals are named as such, any other
// failure is the last download's.
TEST(CatalogRefresh, TheFailureCauseIsTheRefusalsOrTheLastDownloads) {
  const QString url = "http://catalog.example:8080/DeviceInfoList.csv";
  const DownloadFailure timedOut{DownloadCause::TimedOut, 0, "mirror.example"};
  const struct {
    const char* result;
    DownloadFailure last;
    DownloadCause cause;
    QString host;
  } cases[] = {
      {"Success", {}, DownloadCause::None, ""},
      {"Signature refused: the serial is older", {}, DownloadCause::SignatureRefused, "catalog.example"},
      {"Signature: Read Error", timedOut, DownloadCause::TimedOut, "mirror.example"},
      {"", timedOut, DownloadCause::TimedOut, "mirror.example"},
      {"Write Error: Permission denied", {}, DownloadCause::CannotWrite, "catalog.example"},
      {"", {}, DownloadCause::NotReachable, "catalog.example"},
  };
  for (const auto& c : cases) {
    const DownloadFailure failure = CatalogRefreshFailure(c.result, c.last, url);
    EXPECT_EQ(failure.cause, c.cause) << c.result;
    EXPECT_EQ(failure.host, c.host) << c.result;
  }
}

}  // namespace
