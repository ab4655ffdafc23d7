/*
 * Tests PendingFile, which collects written bytes apart from a target path and puts them there
 * only when Commit succeeds. Open names the target, Write appends, and ReadAll returns everything
 * written so far. Commit or Discard then ends the pending state. After each step the tests check
 * that the target still holds its old content and that no extra entry appears in its folder.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "common/platform/PendingFile.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

QStringList Entries(const QString& folder) {
  // Hidden and System make a leftover temporary visible too, whether its name starts with a dot or
  // it is not a regular file.
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

using PendingFileTest = IsolatedTest;

TEST_F(PendingFileTest, AppearsWholeOnlyAtCommitAndReplacesAReadOnlyFile) {
  const QString path = m_env.Path("out/file.bin");
  ASSERT_TRUE(WriteTestFile(path, "earlier"));
  // The old file is read-only for its owner, yet the commit succeeds and the new file is writable.
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
  platform::PendingFile file;
  ASSERT_TRUE(file.Open(path).Ok());
  ASSERT_TRUE(file.Write("new ", 4).Ok());
  ASSERT_TRUE(file.Write("body", 4).Ok());
  EXPECT_EQ(ReadTestFile(path), QByteArray("earlier"));  // nothing shows before the end
  // While writing, the folder shows only the target, so the pending bytes are kept somewhere that
  // does not appear beside it.
  EXPECT_EQ(Entries(m_env.Path("out")), QStringList{"file.bin"});
  EXPECT_EQ(file.ReadAll(), QByteArray("new body"));

  ASSERT_TRUE(file.Commit().Ok());
  EXPECT_EQ(ReadTestFile(path), QByteArray("new body"));
  EXPECT_TRUE(QFileInfo(path).isWritable());
  EXPECT_EQ(Entries(m_env.Path("out")), QStringList{"file.bin"});
  EXPECT_EQ(file.ReadAll(), QByteArray("new body"));
}

TEST_F(PendingFileTest, DiscardOrAFailedCommitLeavesTheEarlierFileAndNothingBeside) {
  const QString path = m_env.Path("out/file.bin");
  ASSERT_TRUE(WriteTestFile(path, "earlier"));
  {
    platform::PendingFile file;
    ASSERT_TRUE(file.Open(path).Ok());
    ASSERT_TRUE(file.Write("partial", 7).Ok());
    file.Discard();
    // Discard leaves the target alone but keeps the written bytes readable.
    EXPECT_EQ(file.ReadAll(), QByteArray("partial"));  // still readable, for a later copy
  }
  ASSERT_TRUE(QDir().mkpath(m_env.Path("out/taken/inside")));
  platform::PendingFile folder;
  // The target is a folder that is not empty, so Open and Write succeed and only Commit fails.
  ASSERT_TRUE(folder.Open(m_env.Path("out/taken")).Ok());
  ASSERT_TRUE(folder.Write("x", 1).Ok());
  const platform::FileWriteResult refused = folder.Commit();
  EXPECT_FALSE(refused.Ok());
  EXPECT_FALSE(refused.message.isEmpty());
  // A missing parent folder makes Open fail at once.
  EXPECT_FALSE(platform::PendingFile().Open(m_env.Path("missing/folder/file")).Ok());
  EXPECT_EQ(ReadTestFile(path), QByteArray("earlier"));
  EXPECT_EQ(Entries(m_env.Path("out")), (QStringList{"file.bin", "taken"}));
}

}  // namespace
