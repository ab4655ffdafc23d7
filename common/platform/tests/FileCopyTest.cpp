/*
 * Tests CopyFileReplacing, which copies a regular source file over a target path and returns a
 * FileCopyResult with ok and a message. The fixture's Make writes a file and then sets its mode.
 * Entries lists hidden names sorted by name, so a leftover temporary file shows up. The checks
 * cover copied bytes and permission bits, dropped set-id bits, a link at the target being replaced
 * rather than followed, a folder at the target being refused, and sources that are not regular
 * files being refused without creating anything.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "common/platform/FileCopy.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace platform {
namespace {

mode_t ModeOf(const QString& path) {
  struct stat info;
  // lstat gives a link its own mode; a missing path reads as 0.
  return lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class FileCopyTest : public IsolatedTest {
 protected:
  QString Make(const QString& name, const QByteArray& bytes, mode_t mode) {
    const QString path = m_env.Path(name);
    EXPECT_TRUE(WriteTestFile(path, bytes));
    // The mode is set after the content is written, so modes such as 0444 do not block the write.
    chmod(QFile::encodeName(path).constData(), mode);
    return path;
  }
  QStringList Entries(const QString& folder) const {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
};

TEST_F(FileCopyTest, CopiesBytesAndPermissionBitsButNoSetIdBits) {
  const struct {
    const char* name;
    mode_t mode;
    mode_t copied;
  } cases[] = {
      {"program", 0755, 0755}, {"readonly", 0444, 0444}, {"private", 0600, 0600}, {"setuid", 04755, 0755}};
  // The content is large and has a distinct tail, so a truncated copy fails the comparison.
  const QByteArray bytes = QByteArray(300000, 'x') + "end";
  QDir().mkpath(m_env.Path("to"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString source = Make(QStringLiteral("from/%1").arg(c.name), bytes, c.mode);
    const QString target = m_env.Path(QStringLiteral("to/%1").arg(c.name));
    // Every target already holds "old", so each copy has to replace an existing file.
    ASSERT_TRUE(WriteTestFile(target, "old"));
    const FileCopyResult result = CopyFileReplacing(source, target);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(ReadTestFile(target), bytes);
    EXPECT_EQ(ModeOf(target), c.copied);
  }
  EXPECT_EQ(Entries(m_env.Path("to")), QStringList({"private", "program", "readonly", "setuid"}));
}

TEST_F(FileCopyTest, ALinkAtTheTargetIsReplacedAndAFolderStays) {
  const QString source = Make("from/file", "new", 0644);
  const QString outside = Make("outside.txt", "keep", 0644);
  QDir().mkpath(m_env.Path("to/folder/inner"));
  ASSERT_TRUE(QFile::link(outside, m_env.Path("to/link")));

  // The link is replaced by a regular file holding "new", and the file it pointed to keeps "keep".
  EXPECT_TRUE(CopyFileReplacing(source, m_env.Path("to/link")).ok);
  EXPECT_FALSE(QFileInfo(m_env.Path("to/link")).isSymLink());
  EXPECT_EQ(ReadTestFile(m_env.Path("to/link")), "new");
  EXPECT_EQ(ReadTestFile(outside), "keep");

  const FileCopyResult refused = CopyFileReplacing(source, m_env.Path("to/folder"));
  EXPECT_FALSE(refused.ok);
  // The refusal message names the target path.
  EXPECT_TRUE(refused.message.contains("to/folder")) << refused.message.toStdString();
  EXPECT_TRUE(QFileInfo(m_env.Path("to/folder/inner")).isDir());
  EXPECT_EQ(Entries(m_env.Path("to")), QStringList({"folder", "link"}));  // no temporary file left
}

TEST_F(FileCopyTest, OnlyRegularFilesAreCopied) {
  const QString outside = Make("outside.txt", "secret", 0644);
  ASSERT_TRUE(QFile::link(outside, m_env.Path("from-link")));
  QDir().mkpath(m_env.Path("to"));
  // A link source, a folder source, a missing source and a target in a missing folder are all
  // refused, and "to" stays empty.
  EXPECT_FALSE(CopyFileReplacing(m_env.Path("from-link"), m_env.Path("to/a")).ok);
  EXPECT_FALSE(CopyFileReplacing(m_env.Path("to"), m_env.Path("to/b")).ok);
  EXPECT_FALSE(CopyFileReplacing(m_env.Path("missing"), m_env.Path("to/c")).ok);
  EXPECT_FALSE(CopyFileReplacing(outside, m_env.Path("no-folder/d")).ok);
  EXPECT_TRUE(Entries(m_env.Path("to")).isEmpty());
}

}  // namespace
}  // namespace platform
