/*
 * Checks ComputeMd5Hex against known digests and its empty answer for an unusable buffer. It also
 * checks that WriteBufferToFile replaces a file whole: new contents land even over a read-only
 * file, failures change nothing, and no extra entry is left in the folder. A child process with a
 * small file-size limit makes a write fail partway, so the earlier file can be checked afterwards.
 */
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "app/net/FileDigest.h"
#include "app/net/FileOutput.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

TEST(ComputeMd5Hex, GivesLowercaseHexOfRfc1321Digest) {
  const std::pair<QByteArray, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {QByteArray("\0\xff", 2), "d07d34efac6328007ad67c7e0a985e00"},
  };
  for (const auto& [bytes, hex] : cases) {
    // On failure the input is printed as hex, since the last case holds a NUL and 0xff.
    EXPECT_EQ(ComputeMd5Hex(bytes.constData(), bytes.size()), QString(hex)) << bytes.toHex().constData();
  }
}

TEST(ComputeMd5Hex, IsEmptyWhenTheBufferIsUnusable) {
  // A null pointer with a nonzero length and a negative length both give an empty string, not a
  // digest.
  EXPECT_EQ(ComputeMd5Hex(nullptr, 4), QString());
  EXPECT_EQ(ComputeMd5Hex("abc", -1), QString());
}

class WriteBufferToFileTest : public IsolatedTest {};

// Hidden entries are listed too, so a leftover temporary file would show.
QStringList FolderEntries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST_F(WriteBufferToFileTest, ReplacesAReadOnlyFileAndLeavesNormalPermissions) {
  const QString path = m_env.Path("out/file.bin");
  ASSERT_TRUE(WriteTestFile(path, "old contents"));
  // With mode 0444 nobody may write the file, yet it must still be replaced.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
  const QByteArray body("new", 3);

  EXPECT_TRUE(WriteBufferToFile(body.size(), path, body.constData()));

  EXPECT_EQ(ReadTestFile(path), body);
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  // The owner can write the new file, so the read-only mode was not carried over.
  EXPECT_TRUE(info.st_mode & S_IWUSR);
  EXPECT_EQ(FolderEntries(m_env.Path("out")), QStringList{"file.bin"});
}

TEST_F(WriteBufferToFileTest, WritesAnEmptyBuffer) {
  const QString path = m_env.Path("empty.bin");
  // Zero bytes with a null pointer still create an empty file.
  EXPECT_TRUE(WriteBufferToFile(0, path, nullptr));
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST_F(WriteBufferToFileTest, FailsWithoutTouchingAnythingWhenThePathCannotBeReplaced) {
  ASSERT_TRUE(QDir().mkpath(m_env.Path("out/taken")));
  ASSERT_TRUE(WriteTestFile(m_env.Path("out/taken/inside"), "kept"));
  // A folder at the path cannot be replaced, and a path whose folder is missing cannot be written.
  EXPECT_FALSE(WriteBufferToFile(3, m_env.Path("out/taken"), "new"));
  EXPECT_FALSE(WriteBufferToFile(3, m_env.Path("missing/folder/file"), "new"));
  EXPECT_EQ(ReadTestFile(m_env.Path("out/taken/inside")), QByteArray("kept"));
  EXPECT_EQ(FolderEntries(m_env.Path("out")), QStringList{"taken"});
}

// Writes a body larger than the file size limit over ARGS[0]; exits 0 when the write was
// reported as failed.
TARVIK_TEST_CHILD(WriteBeyondFileSizeLimit) {
  ::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing us
  // 4096 bytes, well under the 100000 the child writes.
  const rlimit limit{4096, 4096};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const QByteArray body(100000, 'n');
  return WriteBufferToFile(body.size(), args.value(0), body.constData()) ? 1 : 0;
}

TEST_F(WriteBufferToFileTest, AFailedWriteLeavesTheEarlierFileWhole) {
  const QString path = m_env.Path("out/package.zip");
  const QByteArray earlier(3000, 'e');
  ASSERT_TRUE(WriteTestFile(path, earlier));

  // Runs in a child, so the size limit and the ignored signal stay out of the test process.
  EXPECT_EQ(RunChild("WriteBeyondFileSizeLimit", {path}), 0);

  EXPECT_EQ(ReadTestFile(path), earlier);
  EXPECT_EQ(FolderEntries(m_env.Path("out")), QStringList{"package.zip"});
}

}  // namespace
