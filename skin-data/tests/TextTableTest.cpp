/*
 * Tests TextTable on tab-separated rows of document, section, key and one cell per language. Each
 * table is written to a file in the test environment and loaded through the fixture. The tests
 * check that cells are kept exactly and found by language index, that each broken translation rule
 * gives exactly one problem, that an English-equal word such as OK passes, and that wrong-width
 * rows, repeated keys and missing files are refused.
 */
#include "skin-data/TextTable.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using skindata::TextTable;

namespace {

// One table row: document, section, key and the 17 cells.
QByteArray Row(const QString& key, const QStringList& cells) {
  // With 17 cells a row has 20 tab-separated fields, the width the loader expects.
  return (QStringList{"app", "MAIN", key} + cells).join('\t').toUtf8() + '\n';
}

// Cell n gets `other` plus n, so "Fehler %d " gives "Fehler %d 16" at n = 16, and no two
// translations are alike.
QStringList Translated(const QString& english, const QString& other) {
  QStringList cells{english};
  for (int n = 1; n < TextTable::kLanguageCount; ++n) {
    cells.append(other + QString::number(n));
  }
  return cells;
}

}  // namespace

class TextTableTest : public IsolatedTest {
 protected:
  // EXPECT rather than ASSERT because the helper returns a value; after a failed load the test
  // goes on with the returned table. Every call overwrites the same texts.tsv.
  TextTable Load(const QByteArray& bytes) {
    const QString path = m_env.Path("texts.tsv");
    EXPECT_TRUE(WriteTestFile(path, bytes));
    TextTable table;
    QString error;
    EXPECT_TRUE(table.Load(path, &error)) << error.toStdString();
    return table;
  }
};

TEST_F(TextTableTest, KeepsCellsExactlyAndFindsThemByLanguage) {
  QStringList cells = Translated(" Error %d", "Fehler %d ");
  const TextTable table = Load("# comment\n" + Row("STR_WARN_ID", cells));
  // The leading space survives loading; index 17 is past the last language and, like a missing
  // key, gives empty text.
  EXPECT_EQ(table.Text("app", u"MAIN", u"STR_WARN_ID", 0), " Error %d");
  EXPECT_EQ(table.Text("app", u"MAIN", u"STR_WARN_ID", 16), "Fehler %d 16");
  EXPECT_EQ(table.Text("app", u"MAIN", u"STR_WARN_ID", 17), "");
  EXPECT_EQ(table.Text("app", u"MAIN", u"MISSING", 0), "");
  // The "#" line adds no key.
  EXPECT_EQ(table.Keys("app", "MAIN"), QStringList{"STR_WARN_ID"});
  // A successful load can still carry translation problems, so they are checked on their own.
  EXPECT_TRUE(table.Problems().isEmpty()) << table.Problems().join('\n').toStdString();
}

TEST_F(TextTableTest, ReportsEveryBrokenTranslationRule) {
  struct Case {
    const char* name;
    QStringList cells;
    const char* problem;
  };
  QStringList lostPlaceholder = Translated("Error %d", "Fehler %d");
  // Only cell 3 loses "%d"; all others keep it from Translated.
  lostPlaceholder[3] = "Errore";
  QStringList lostVersion = Translated("Updated to %1", "Auf %1 aktualisiert");
  lostVersion[9] = "Обновлено";
  QStringList lostStatus = Translated("%1 answered %2", "%1 antwortete %2");
  lostStatus[4] = "%1 が答えました";
  // The doubled backslashes put a literal \r\n, as written in the table, into the cell.
  QStringList lostBreak = Translated("a\\r\\nb", "x\\r\\ny");
  lostBreak[5] = "xy";
  QStringList english = Translated("Settings", "Einstellungen");
  english[8] = "Settings";
  QStringList empty = Translated("Quit", "Beenden");
  // A cell of only a space counts as empty.
  empty[12] = " ";
  const Case cases[] = {
      {"a language without the placeholder", lostPlaceholder, "[language 3]: \"%d\" differs"},
      {"a language without the version's place", lostVersion, "[language 9]: \"%1\" differs"},
      {"a language without the second place", lostStatus, "[language 4]: \"%2\" differs"},
      {"a language without the line break", lostBreak, "[language 5]: line breaks differ"},
      {"an English text left in another language", english, "[language 8]: still the English text"},
      {"an empty cell", empty, "[language 12]: empty"},
  };
  for (const Case& c : cases) {
    const QStringList problems = Load(Row("KEY", c.cells)).Problems();
    // Exactly one problem, so a change that also set off another rule fails here.
    ASSERT_EQ(problems.size(), 1) << c.name << ": " << problems.join('\n').toStdString();
    EXPECT_TRUE(problems.first().contains(QLatin1String(c.problem)))
        << c.name << ": " << problems.first().toStdString();
  }
}

TEST_F(TextTableTest, AllowsWordsThatAreTheSameInEnglish) {
  QStringList cells = Translated("OK", "Aceptar");
  cells[1] = "OK";
  EXPECT_TRUE(Load(Row("BUTTON_OK", cells)).Problems().isEmpty());
}

TEST_F(TextTableTest, RefusesRowsOfTheWrongWidthAndRepeatedKeys) {
  const QString path = m_env.Path("bad.tsv");
  TextTable table;
  QString error;
  // Four fields where twenty are expected.
  ASSERT_TRUE(WriteTestFile(path, "app\tMAIN\tKEY\tonly one\n"));
  EXPECT_FALSE(table.Load(path, &error));
  EXPECT_TRUE(error.contains("4 cells, expected 20")) << error.toStdString();
  const QByteArray row = Row("KEY", Translated("Quit", "Beenden"));
  // The same row twice repeats its key.
  ASSERT_TRUE(WriteTestFile(path, row + row));
  EXPECT_FALSE(table.Load(path, &error));
  EXPECT_TRUE(error.contains("appears twice")) << error.toStdString();
  // The same table object is loaded again, now from a path that does not exist.
  EXPECT_FALSE(table.Load(m_env.Path("missing.tsv"), &error));
}
