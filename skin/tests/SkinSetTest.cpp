/*
 * Covers the folder helpers, SkinSet loading and picture lookup, and the test hook behind
 * CurrentSkinSet. The IsolatedTest cases write files under a scratch folder from m_env and load a
 * set from it. A missing document must leave an empty tree whose lookups give empty text.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "common/platform/KnownFolders.h"
#include "skin/SkinLookup.h"
#include "skin/SkinSet.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "xml/XmlTree.h"

namespace {

// Widths up to 1366 give 960x540, 1367 to 1920 give 1366x768, and anything wider gives 1920x1080;
// the paired boundary rows pin each edge.
TEST(SkinFolders, ResolutionFolderFollowsTheScreenWidth) {
  const struct {
    int width;
    const char* folder;
  } cases[] = {{800, "960x540/"},   {1366, "960x540/"},   {1367, "1366x768/"},
               {1920, "1366x768/"}, {1921, "1920x1080/"}, {3840, "1920x1080/"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ResolutionFolder(c.width), QString::fromLatin1(c.folder)) << c.width;
  }
}

// Indexes 0 through 16 map to the listed folders in order; 17, 255 and -1 all give the empty
// string.
TEST(SkinFolders, LanguageFolderOfEachIndex) {
  const QStringList folders = {"EN",         "French",   "German",    "Italian",  "Japanese", "Korean",
                               "Portuguese", "Brazil",   "Russian",   "CS",       "Spanish",  "CT",
                               "Thailand",   "Malaysia", "Indonesia", "Viet_Nam", "Swedish"};
  for (int i = 0; i < folders.size(); ++i) {
    EXPECT_EQ(LanguageFolder(i), "Lang/" + folders[i] + "/");
  }
  EXPECT_EQ(LanguageFolder(17), QString());
  EXPECT_EQ(LanguageFolder(255), QString());
  EXPECT_EQ(LanguageFolder(-1), QString());
}

TEST(SkinFolders, PathsOfTheThreeDocuments) {
  // Index 255 gives an empty language folder, so Strings.xml sits in the program folder itself.
  // The second case passes a backslash-ended resolution folder and expects a forward slash in the
  // path.
  const SkinDocumentPaths plain = SkinPaths("/opt/tw/", LanguageFolder(255), ResolutionFolder(1366));
  EXPECT_EQ(plain.skins, QStringLiteral("/opt/tw/Skins.xml"));
  EXPECT_EQ(plain.strings, QStringLiteral("/opt/tw/Strings.xml"));
  EXPECT_EQ(plain.buttons, QStringLiteral("/opt/tw/Skins/960x540/Buttons.xml"));

  const SkinDocumentPaths german = SkinPaths("/opt/tw/", LanguageFolder(2), "1920x1080\\");
  EXPECT_EQ(german.skins, QStringLiteral("/opt/tw/Skins.xml"));
  EXPECT_EQ(german.strings, QStringLiteral("/opt/tw/Lang/German/Strings.xml"));
  EXPECT_EQ(german.buttons, QStringLiteral("/opt/tw/Lang/German/Skins/1920x1080/Buttons.xml"));
}

TEST(SkinFolders, ProgramPathsAreBelowTheProgramFolder) {
  const SkinDocumentPaths paths = ProgramSkinPaths(LanguageFolder(0), ResolutionFolder(1921));
  EXPECT_EQ(paths.skins, platform::ExeFolder() + "Skins.xml");
  EXPECT_EQ(paths.buttons, platform::ExeFolder() + "Lang/EN/Skins/1920x1080/Buttons.xml");
}

TEST_F(IsolatedTest, LoadsTheSetAndToleratesMissingDocuments) {
  const QString folder = m_env.Path("app/");
  ASSERT_TRUE(
      WriteTestFile(folder + "Skins.xml", "<SKINS><INFO><SW_VERSION>2.1</SW_VERSION></INFO></SKINS>"));
  ASSERT_TRUE(WriteTestFile(folder + "Lang/French/Strings.xml",
                            "\xEF\xBB\xBF<S><MAIN><STR_TITLE>R\xC3\xA9glages</STR_TITLE></MAIN></S>"));
  SkinSet set;
  set.Load(folder, LanguageFolder(1), ResolutionFolder(1024));

  EXPECT_EQ(SkinText(set.Skins(), u"INFO", u"SW_VERSION"), QStringLiteral("2.1"));
  EXPECT_EQ(SkinText(set.Strings(), u"MAIN", u"STR_TITLE"), QString::fromUtf16(u"R\u00e9glages"));
  EXPECT_TRUE(set.Buttons().IsEmpty());
  // No Buttons.xml exists under Lang/French/Skins/960x540/, so the document stays empty and its
  // status holds the system's error text.
  EXPECT_EQ(set.Buttons().Status(), QStringLiteral("No such file or directory"));
  EXPECT_EQ(SkinText(set.Buttons(), u"MAIN", u"BUTTON_OK"), QString());
  EXPECT_EQ(set.ProgramFolder(), folder);
  EXPECT_EQ(set.LanguageFolder(), QStringLiteral("Lang/French/"));
  EXPECT_EQ(set.ResolutionFolder(), QStringLiteral("960x540/"));
  EXPECT_EQ(set.PictureFolder("PopDlg"), folder + "Skins/PopDlg/");

  // A loaded strings document is kept; an empty one takes the lower-case fallback.
  ASSERT_TRUE(WriteTestFile(folder + "strings.xml", "<S><GLOBAL><FONT>Noto Sans</FONT></GLOBAL></S>"));
  // The first call finds Strings already loaded, so strings.xml is not read and GLOBAL/FONT stays
  // empty. After loading a missing file leaves the document empty, the second call reads
  // strings.xml.
  EXPECT_TRUE(set.LoadButtonStringsFallback());
  EXPECT_EQ(SkinText(set.Strings(), u"GLOBAL", u"FONT"), QString());
  LoadSkinDocument(set.Strings(), folder + "missing.xml");
  EXPECT_TRUE(set.LoadButtonStringsFallback());
  EXPECT_EQ(SkinText(set.Strings(), u"GLOBAL", u"FONT"), QStringLiteral("Noto Sans"));
}

TEST_F(IsolatedTest, PopupPicturesComeFromTheResolutionFolderWhenItHasThem) {
  const QString folder = m_env.Path("app/");
  const QString popups = folder + "Skins/PopDlg/";
  ASSERT_TRUE(WriteTestFile(popups + "WarnNormal.jpg", "old"));
  ASSERT_TRUE(WriteTestFile(popups + "LoadMask.bmp", "old"));
  ASSERT_TRUE(WriteTestFile(popups + "1920x1080/WarnNormal.jpg", "large"));
  // A folder of that name is not a picture.
  ASSERT_TRUE(QDir().mkpath(popups + "1920x1080/LoadMask.bmp"));

  SkinSet set;
  // ResolutionFolder(2560) gives 1920x1080/, so WarnNormal.jpg comes from that subfolder.
  // LoadMask.bmp falls back because its namesake there is a directory, and Missing.jpg falls back
  // because neither copy exists.
  set.Load(folder, LanguageFolder(0), ResolutionFolder(2560));
  EXPECT_EQ(set.PicturePath("PopDlg", "WarnNormal.jpg"), popups + "1920x1080/WarnNormal.jpg");
  EXPECT_EQ(set.PicturePath("PopDlg", "LoadMask.bmp"), popups + "LoadMask.bmp");
  EXPECT_EQ(set.PicturePath("PopDlg", "Missing.jpg"), popups + "Missing.jpg");

  // A skin made with one set of popup pictures: every resolution reads PopDlg itself.
  set.Load(folder, LanguageFolder(0), ResolutionFolder(1366));
  // Width 1366 selects 960x540/, which PopDlg lacks, so the plain file is used.
  EXPECT_EQ(set.PicturePath("PopDlg", "WarnNormal.jpg"), popups + "WarnNormal.jpg");
  // A set loaded from explicit paths knows no resolution folder.
  set.LoadPaths(folder, SkinPaths(folder, QString(), QString()));
  EXPECT_EQ(set.PicturePath("PopDlg", "WarnNormal.jpg"), popups + "WarnNormal.jpg");
}

TEST(SkinSet, TestsInstallTheirOwnSet) {
  SkinSet& programSet = CurrentSkinSet();
  SkinSet own;
  ASSERT_TRUE(own.Skins().ParseText(QStringLiteral("<S><INFO><SW_VERSION>9</SW_VERSION></INFO></S>")));
  // Installing returns the previous override, which is nullptr because no test left one.
  // Installing nullptr again restores the static program set, so the test leaves CurrentSkinSet as
  // it found it.
  EXPECT_EQ(InstallSkinSetForTesting(&own), nullptr);
  EXPECT_EQ(&CurrentSkinSet(), &own);
  EXPECT_EQ(SkinText(CurrentSkinSet().Skins(), u"INFO", u"SW_VERSION"), QStringLiteral("9"));
  EXPECT_EQ(InstallSkinSetForTesting(nullptr), &own);
  EXPECT_EQ(&CurrentSkinSet(), &programSet);
}

}  // namespace
