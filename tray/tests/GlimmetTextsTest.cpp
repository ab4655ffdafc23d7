/*
 * Checks LimitTipText at the 127-unit limit, with and without a surrogate pair at the cut. Also
 * checks that ReadGlimmetTexts takes NAME and EXIT from a strings document loaded by
 * LoadGlimmetSkin, and gives empty texts when there is none.
 */
#include "tray/GlimmetTexts.h"

#include <gtest/gtest.h>

#include "skin/SkinSet.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

TEST(LimitTipText, KeepsWhatTheTipFieldHoldsAndCutsTheRest) {
  // The pair counts as two units, so the cases below place it to end exactly at unit 127 or to
  // cross it.
  const QString pair = QString::fromUcs4(U"\U0001F5B1");  // one character, two UTF-16 units
  const struct {
    const char* name;
    QString text;
    QString tip;
  } cases[] = {
      {"empty", "", ""},
      {"127 characters in full", QString(127, 'a'), QString(127, 'a')},
      {"128 cut to 127", QString(128, 'b'), QString(127, 'b')},
      {"long text cut to 127", QString(400, 'c'), QString(127, 'c')},
      {"pair ending at 127 kept", QString(125, 'd') + pair + "e", QString(125, 'd') + pair},
      {"pair across the cut left out", QString(126, 'f') + pair, QString(126, 'f')},
  };
  // The case name follows each failure, so it shows which boundary broke.
  for (const auto& c : cases) {
    EXPECT_EQ(LimitTipText(c.text), c.tip) << c.name;
  }
}

TEST(ReadGlimmetTexts, TakesNameAndExitFromTheStringsBesideTheProgram) {
  TestEnvironment env;
  ASSERT_TRUE(WriteTestFile(env.Path("program/Strings.xml"),
                            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ROOT><GLIMMET>"
                            "<NAME>Tarvik Wenlo</NAME><EXIT>Beenden</EXIT></GLIMMET></ROOT>"));
  SkinSet set;
  // The folder ends in a separator, as LoadGlimmetSkin joins file names straight onto it.
  LoadGlimmetSkin(set, env.Path("program/"));
  const GlimmetTexts texts = ReadGlimmetTexts(set);
  EXPECT_EQ(texts.tip, "Tarvik Wenlo");
  EXPECT_EQ(texts.exit, "Beenden");

  const QString longName(300, 'x');
  ASSERT_TRUE(WriteTestFile(env.Path("long/Strings.xml"),
                            "<ROOT><GLIMMET><NAME>" + longName.toUtf8() + "</NAME></GLIMMET></ROOT>"));
  // Loading the same set again from another folder gives texts from the new strings document; its
  // 300-unit NAME is cut to 127.
  LoadGlimmetSkin(set, env.Path("long/"));
  EXPECT_EQ(ReadGlimmetTexts(set).tip, QString(127, 'x'));
}

TEST(ReadGlimmetTexts, GivesEmptyTextsWithoutAStringsFile) {
  TestEnvironment env;
  SkinSet set;
  // A folder with no documents leaves them empty, so both lookups give empty texts.
  LoadGlimmetSkin(set, env.Path("nothing-here/"));
  const GlimmetTexts texts = ReadGlimmetTexts(set);
  EXPECT_TRUE(texts.tip.isEmpty());
  EXPECT_TRUE(texts.exit.isEmpty());
}
