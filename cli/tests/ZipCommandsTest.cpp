/*
 * Checks wenlo's zip list and extract commands on archives that ZipFixture writes item by item.
 * list prints one tab-separated line per item, starting with its index and its cleaned-up name.
 * extract writes each item it can below the target folder and prints a line for each one that
 * failed. It exits with 1 if any item failed.
 */
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "cli/tests/WenloRunner.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZipFixture.h"

namespace {

using ZipCommands = IsolatedTest;

// Unix mode bits go in the upper 16 bits of the external attributes, where zip tools keep them,
// and the data is stored uncompressed.
ZipFixtureItem Item(const QByteArray& name, const QByteArray& data, quint32 mode = 0100644) {
  ZipFixtureItem item;
  item.name = name;
  item.data = data;
  item.externalAttributes = mode << 16;
  item.deflate = false;
  return item;
}

TEST_F(ZipCommands, ListPrintsOneLinePerItem) {
  ZipFixtureItem stamped = Item("../up/a.txt", "hello", 0100444);
  stamped.localExtra = ExtendedTimestamp(1, {1600000000});
  ZipFixtureItem folder = Item("dir/", "", 040755);
  const QString archive = m_env.Path("p.zip");
  ASSERT_TRUE(WriteZipFixture(archive, {stamped, folder}));
  const WenloRun run = Wenlo({"zip", "list", archive});
  EXPECT_EQ(run.exitCode, 0);
  const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  // The leading ../ is dropped from the name, and the time comes from the extended timestamp
  // field; two 5s follow for the 5-byte data.
  EXPECT_EQ(lines[0], QString("0\tup/a.txt\t0x21\t1600000000\t5\t5"));
  EXPECT_TRUE(lines[1].startsWith("1\tdir/\t0x30\t")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith("\t0\t0"));

  ASSERT_TRUE(WriteTestFile(m_env.Path("text.zip"), "not an archive"));
  const WenloRun bad = Wenlo({"zip", "list", m_env.Path("text.zip")});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_TRUE(bad.out.isEmpty());
  EXPECT_FALSE(bad.err.isEmpty());
}

TEST_F(ZipCommands, ExtractWritesBelowTheFolderAndNamesTheItemsThatFailed) {
  ZipFixtureItem locked = Item("locked.bin", "x");
  locked.encryptedFlag = true;
  const QString archive = m_env.Path("p.zip");
  ASSERT_TRUE(WriteZipFixture(
      archive, {Item("../../evil.sh", "#!/bin/sh\n", 0100755), locked, Item("C:\\pkg\\setup.txt", "setup")}));
  // Names that climb with ../ or start with a drive stay inside the target, and the executable bit
  // survives: ../../evil.sh lands as evil.sh and C:\pkg\setup.txt as pkg/setup.txt. The item
  // flagged as encrypted is skipped with 'password needed'.
  const QString target = m_env.Path("out/pkg");
  const WenloRun run = Wenlo({"zip", "extract", archive, target});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, QString("1\tlocked.bin\tpassword needed\n"));
  EXPECT_EQ(ReadTestFile(target + "/evil.sh"), QByteArray("#!/bin/sh\n"));
  EXPECT_TRUE(QFileInfo(target + "/evil.sh").isExecutable());
  EXPECT_EQ(ReadTestFile(target + "/pkg/setup.txt"), QByteArray("setup"));
  EXPECT_FALSE(QFile::exists(target + "/locked.bin"));
  EXPECT_FALSE(QFile::exists(m_env.Path("evil.sh")));

  ASSERT_TRUE(WriteZipFixture(archive, {Item("a.txt", "a")}));
  EXPECT_EQ(Wenlo({"zip", "extract", archive, target}).exitCode, 0);
  EXPECT_EQ(Wenlo({"zip", "extract", m_env.Path("missing.zip"), target}).exitCode, 1);
}

TEST_F(ZipCommands, FailureLinesShowTheStoredNameWithControlCharactersEscaped) {
  ZipFixtureItem locked = Item("a\tb\x1b[31m.bin", "x");
  locked.encryptedFlag = true;
  const QString archive = m_env.Path("p.zip");
  ASSERT_TRUE(WriteZipFixture(archive, {locked, Item("x.sh\x01.txt", "#!/bin/sh\n"), Item("ok.txt", "ok")}));
  const QString target = m_env.Path("out");
  const WenloRun run = Wenlo({"zip", "extract", archive, target});
  EXPECT_EQ(run.exitCode, 1);
  // Control characters in stored names print as \xNN, so a tab or escape in a name cannot split
  // the tab-separated line or reach the output raw; only ok.txt gets written.
  EXPECT_EQ(run.out, QString("0\ta\\x09b\\x1b[31m.bin\tpassword needed\n"
                             "1\tx.sh\\x00.txt\tcannot create\n"));
  EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"ok.txt"});
  const WenloRun list = Wenlo({"zip", "list", archive});
  EXPECT_TRUE(list.out.startsWith("0\ta\\x09b\\x1b[31m.bin\t")) << list.out.toStdString();
  EXPECT_FALSE(list.out.contains('\x1b'));
}

TEST_F(ZipCommands, AnItemWithoutANameIsReportedAndTheOthersExtracted) {
  const QString archive = m_env.Path("p.zip");
  ASSERT_TRUE(WriteZipFixture(archive, {Item("", "no name"), Item("ok.txt", "ok")}));
  const QString target = m_env.Path("out");
  const WenloRun run = Wenlo({"zip", "extract", archive, target});
  EXPECT_EQ(run.exitCode, 1);
  // An empty name cannot be created, but it still gets its failure line with an empty name field.
  EXPECT_EQ(run.out, QString("0\t\tcannot create\n"));
  EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"ok.txt"});
}

TEST_F(ZipCommands, AnArchiveThatDoesNotFitIsRefusedBeforeAnythingIsWritten) {
  QList<ZipFixtureItem> items = {Item("small.txt", "s")};
  for (int i = 0; i < 1200; ++i) {
    ZipFixtureItem huge = Item("huge" + QByteArray::number(i), "h");
    // Each copy declares 0xfffffffe = 4294967294 bytes, so the 1200 copies claim about 5.15 ×
    // 10^12 bytes together; extract refuses the archive before it even creates the target folder.
    huge.declaredSize = 0xfffffffeu;
    items << huge;
  }
  const QString archive = m_env.Path("p.zip");
  ASSERT_TRUE(WriteZipFixture(archive, items));
  const WenloRun run = Wenlo({"zip", "extract", archive, m_env.Path("out")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("nothing extracted")) << run.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(m_env.Path("out")));
}

}  // namespace
