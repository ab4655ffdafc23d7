/*
 * Runs the skin generator on the build's text table and fonts, both named by environment
 * variables, and checks four things. Two runs give the same files byte for byte. A table that
 * breaks a translation rule leaves an earlier skin untouched. Files left in the generator's own
 * folders are removed while others stay. A missing font gives an error that names its path. Each
 * test builds its inputs through Options, so runs differ only where a test changes them.
 */
#include "skin-data/SkinGenerator.h"

#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

using skindata::GeneratorOptions;
using skindata::SkinGenerator;

namespace {

// The generator's options with the build's fonts and translation table.
GeneratorOptions Options(const QString& out) {
  GeneratorOptions options;
  options.outDir = out;
  options.texts = qEnvironmentVariable("TARVIK_SKIN_TEXTS");
  options.version = "1.0";
  // Pairs are "name=path" joined by '|'. The name ends at the first '=' and the path takes the
  // rest, so "A.ttf=/f/a=b.ttf" maps "A.ttf" to "/f/a=b.ttf".
  for (const QString& pair : qEnvironmentVariable("TARVIK_SKIN_FONTS").split('|')) {
    options.fonts.insert(pair.section('=', 0, 0), pair.section('=', 1));
  }
  return options;
}

}  // namespace

// The fixture supplies m_env, from which every path below is built.
class SkinGeneratorTest : public IsolatedTest {};

TEST_F(SkinGeneratorTest, WritesTheSameBytesEveryTime) {
  // The skin is made in every build; two builds of one source must not differ.
  SkinGenerator first;
  SkinGenerator second;
  QString error;
  // Two generator objects writing to two folders, so the second run cannot reuse anything the
  // first one made.
  ASSERT_TRUE(first.Run(Options(m_env.Path("one")), &error)) << error.toStdString();
  ASSERT_TRUE(second.Run(Options(m_env.Path("two")), &error)) << error.toStdString();
  // Lists are compared before contents, so a missing or extra file fails here rather than in the
  // loop.
  ASSERT_EQ(first.Files(), second.Files());
  // Keeps the test from passing when both runs wrote next to nothing.
  EXPECT_GT(first.Files().size(), 250);
  // Files() gives names relative to the output folder, hence the "one/" and "two/" prefixes.
  for (const QString& file : first.Files()) {
    EXPECT_EQ(ReadTestFile(m_env.Path("one/" + file)), ReadTestFile(m_env.Path("two/" + file)))
        << file.toStdString();
  }
}

TEST_F(SkinGeneratorTest, RefusedTableLeavesTheEarlierSkinAsItWas) {
  SkinGenerator generator;
  QString error;
  // A good first run writes the German strings file that the refused run must leave alone.
  ASSERT_TRUE(generator.Run(Options(m_env.Path("skin")), &error)) << error.toStdString();
  const QString strings = m_env.Path("skin/program/Lang/German/Strings.xml");
  const QByteArray before = ReadTestFile(strings);
  ASSERT_FALSE(before.isEmpty());

  // A German cell that lost its placeholder.
  QByteArray table = ReadTestFile(qEnvironmentVariable("TARVIK_SKIN_TEXTS"));
  // The surrounding tabs match the whole German cell only, leading space included; dropping "%d"
  // breaks the placeholder rule.
  table.replace("\t Fehler %d\t", "\t Fehler\t");
  ASSERT_TRUE(WriteTestFile(m_env.Path("broken.tsv"), table));
  GeneratorOptions options = Options(m_env.Path("skin"));
  options.texts = m_env.Path("broken.tsv");
  SkinGenerator refused;
  EXPECT_FALSE(refused.Run(options, &error));
  // Index 2 is German in the language order.
  EXPECT_TRUE(error.contains("STR_WARN_ID [language 2]")) << error.toStdString();
  // Not even a partial write may reach the earlier skin.
  EXPECT_EQ(ReadTestFile(strings), before);
}

TEST_F(SkinGeneratorTest, RemovesFilesAnEarlierSkinHadAndThisOneHasNot) {
  // A file inside the generator's own Skins folder, next to one at the top of the output folder.
  const QString stale = m_env.Path("skin/program/Skins/960x540/OldButton.jpg");
  ASSERT_TRUE(WriteTestFile(stale, "old"));
  const QString foreign = m_env.Path("skin/notes.txt");
  ASSERT_TRUE(WriteTestFile(foreign, "kept"));
  SkinGenerator generator;
  QString error;
  ASSERT_TRUE(generator.Run(Options(m_env.Path("skin")), &error)) << error.toStdString();
  EXPECT_FALSE(QFile::exists(stale));
  EXPECT_TRUE(QFile::exists(foreign)) << "only the generator's own folders are cleaned";
}

TEST_F(SkinGeneratorTest, MissingFontIsAClearError) {
  GeneratorOptions options = Options(m_env.Path("skin"));
  // Points this font name at a file that does not exist.
  options.fonts["NotoSans-Regular_3.ttf"] = m_env.Path("missing.ttf");
  SkinGenerator generator;
  QString error;
  EXPECT_FALSE(generator.Run(options, &error));
  EXPECT_TRUE(error.contains("missing.ttf")) << error.toStdString();
}
