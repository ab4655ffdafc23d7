/*
 * Checks installer helpers that need no window: mapping a locale name to a language index, the
 * language name keys and the list order, finding the debug word among arguments, and shortening
 * long folder paths for display.
 */
#include <gtest/gtest.h>

#include "setup/SetupLanguage.h"
#include "setup/ShortPath.h"

TEST(SetupLanguage, LocaleGivesTheLanguageIndex) {
  const struct {
    const char* locale;
    int index;
  } cases[] = {{"zh_TW.UTF-8", 11}, {"zh_HK.UTF-8", 9}, {"zh_CN", 9},      {"pt_BR.UTF-8", 7},
               {"pt_PT.UTF-8", 6},  {"nl_NL.UTF-8", 0}, {"de_DE@euro", 2}, {"ja_JP.UTF-8", 4},
               {"th_TH", 12},       {"sv_SE", 16},      {"ms_MY", 13},     {"vi_VN", 15},
               {"id_ID", 14},       {"C", 0},           {"", 0},           {"en_US.UTF-8", 0}};
  // Each case streams its locale into the failure message, so a failing case is named. Several
  // inputs, including "C" and the empty string, give index 0.
  for (const auto& c : cases) {
    EXPECT_EQ(LanguageFromLocale(QString::fromLatin1(c.locale)), c.index) << c.locale;
  }
}

TEST(SetupLanguage, NameKeysAndListOrder) {
  EXPECT_EQ(LanguageNameKey(7), QStringLiteral("PORTUGUESE_BRAZIL"));
  EXPECT_EQ(LanguageNameKey(16), QStringLiteral("SWEDISH"));
  // 17 and -1 lie outside the indices 0 to 16 and give an empty key.
  EXPECT_TRUE(LanguageNameKey(17).isEmpty());
  EXPECT_TRUE(LanguageNameKey(-1).isEmpty());
  // The list follows index order, except that 16 comes right after 10.
  const QList<int> expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 11, 12, 13, 14, 15};
  EXPECT_EQ(LanguageListOrder(), expected);
}

TEST(SetupLanguage, DebugWordInAnyCaseAndPosition) {
  EXPECT_TRUE(DebugRequested({QStringLiteral("Debug")}));
  EXPECT_TRUE(DebugRequested({QStringLiteral("x"), QStringLiteral("DEBUG")}));
  // The word must stand alone: any letter case passes, but a leading dash makes it a different
  // word.
  EXPECT_FALSE(DebugRequested({QStringLiteral("-debug")}));
  EXPECT_FALSE(DebugRequested({}));
}

TEST(ShortPath, ShortensLongPathsToDotsAndTheLastPart) {
  // This path has 24 characters and is returned unchanged.
  EXPECT_EQ(ShortenPath(QStringLiteral("/opt/Tarvik/Tarvik Wenlo")),
            QStringLiteral("/opt/Tarvik/Tarvik Wenlo"));
  // This path has 56 characters. It becomes six dots, a separator and its last part.
  const QString longPath = QStringLiteral("/home/someone/a/rather/deep/folder/tree/for/Tarvik Wenlo");
  EXPECT_EQ(ShortenPath(longPath), QStringLiteral("....../Tarvik Wenlo"));
  // A last part longer than 40 characters keeps its last 40 with a separator in front.
  const QString tailLong = QStringLiteral("/x/") + QString(60, QLatin1Char('a'));
  EXPECT_EQ(ShortenPath(tailLong),
            QStringLiteral("....") + QStringLiteral("/") + QString(40, QLatin1Char('a')));
  // No separator at all: only dots are left of the name.
  EXPECT_EQ(ShortenPath(QString(50, QLatin1Char('b'))), QStringLiteral("......"));
  // Exactly the limit is already shortened; one below is not.
  EXPECT_EQ(ShortenPath(QString(44, QLatin1Char('c'))), QString(44, QLatin1Char('c')));
}
