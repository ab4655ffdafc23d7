/*
 * Tests ReplaceFileAtomically, which writes new bytes over a path and reports a FileWriteResult
 * code and message. The fixture sets the umask to 022 for each test so expected modes are exact,
 * creates the "out" folder, and restores the umask afterwards. Entries includes hidden files, so a
 * leftover temporary file fails the listing checks. The cases cover new and replaced files, kept
 * modes and owners, symbolic links, a fixed temporary name, and failures that must leave old
 * contents and the folder listing untouched. One failure runs in a child process with a lowered
 * file size limit, so that the write itself fails.
 */
#include "common/platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace platform {
namespace {

using Code = FileWriteResult::Code;

class AtomicFileTest : public IsolatedTest {
 protected:
  void SetUp() override {
    // With umask 022, a requested 0777 becomes 0755 and a default new file becomes 0644.
    m_savedUmask = ::umask(022);
    ASSERT_TRUE(QDir().mkpath(m_env.Path("out")));
  }
  void TearDown() override { ::umask(m_savedUmask); }

  QString Path(const QString& name) const { return m_env.Path("out/" + name); }
  // Every entry of the folder, hidden temporary files included.
  QStringList Entries() const {
    return QDir(m_env.Path("out"))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }
  static mode_t ModeOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
    // Keeps the permission and set-id bits and drops the file type. lstat reports a link's own
    // mode rather than its target's.
    return status.st_mode & 07777;
  }
  static void SetMode(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
  }

  mode_t m_savedUmask = 0;
};

TEST_F(AtomicFileTest, WritesTheFileWithTheModeAskedFor) {
  // Without keepOldMode the old mode is dropped: a 0444 or 0600 file comes back as 0644. With
  // keepOldMode but no old file, newFileMode 0660 less umask 022 gives 0640.
  const struct {
    const char* what;
    const char* old;  // the file's earlier content and mode; nullptr: no file yet
    mode_t oldMode;
    ReplaceOptions options;
    mode_t expectedMode;
  } rows[] = {
      {"new file, usual mode", nullptr, 0, {}, 0644},
      {"new file, given mode", nullptr, 0, {.newFileMode = 0600}, 0600},
      {"given mode less the umask", nullptr, 0, {.newFileMode = 0777}, 0755},
      {"read-only file replaced", "old", 0444, {}, 0644},
      {"old mode kept", "old", 0640, {.keepOldMode = true}, 0640},
      {"old mode kept, no old file", nullptr, 0, {.keepOldMode = true, .newFileMode = 0660}, 0640},
      {"synced, fixed temporary name", "old", 0600, {.syncToDisk = true, .fixedTemporaryName = true}, 0644},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const QString path = Path("file.dat");
    // Each row starts without the file; removing a file that does not exist does no harm.
    QFile::remove(path);
    if (row.old != nullptr) {
      ASSERT_TRUE(WriteTestFile(path, row.old));
      SetMode(path, row.oldMode);
    }
    const FileWriteResult result = ReplaceFileAtomically(path, "new bytes", row.options);
    EXPECT_TRUE(result.Ok()) << result.message.toStdString();
    EXPECT_EQ(ReadTestFile(path), QByteArray("new bytes"));
    EXPECT_EQ(ModeOf(path), row.expectedMode);
    // Only the target remains, so no temporary file is left behind.
    EXPECT_EQ(Entries(), QStringList{"file.dat"});
  }
}

TEST_F(AtomicFileTest, KeepsTheOldOwnerWhenAllowedTo) {
  // chown to arbitrary IDs needs root. The test checks that keepOldMode keeps the owner and group
  // as well as the mode.
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root may give a file to another owner";
  }
  const QString path = Path("owned.dat");
  ASSERT_TRUE(WriteTestFile(path, "old"));
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 4321, 8765), 0);

  ASSERT_TRUE(ReplaceFileAtomically(path, "new", {.keepOldMode = true}).Ok());

  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
  EXPECT_EQ(status.st_uid, 4321u);
  EXPECT_EQ(status.st_gid, 8765u);
}

TEST_F(AtomicFileTest, FollowsASymbolicLinkOnlyWhenAskedTo) {
  for (const bool follow : {true, false}) {
    SCOPED_TRACE(follow ? "followed" : "replaced");
    ASSERT_TRUE(WriteTestFile(Path("real.dat"), "old"));
    QFile::remove(Path("link.dat"));
    ASSERT_TRUE(QFile::link(Path("real.dat"), Path("link.dat")));

    // When followed, the link stays and its target receives the new content. Otherwise the link
    // itself is replaced by a regular file and real.dat keeps "old".
    ASSERT_TRUE(ReplaceFileAtomically(Path("link.dat"), "new", {.followSymlink = follow}).Ok());

    EXPECT_EQ(QFileInfo(Path("link.dat")).isSymLink(), follow);
    EXPECT_EQ(ReadTestFile(Path("link.dat")), QByteArray("new"));
    EXPECT_EQ(ReadTestFile(Path("real.dat")), QByteArray(follow ? "new" : "old"));
    EXPECT_EQ(Entries(), (QStringList{"link.dat", "real.dat"}));
  }
}

TEST_F(AtomicFileTest, AFixedTemporaryNameTakesOverALeftover) {
  const QString path = Path("store.json");
  // The leftover is read-only and longer than the new content. It must be replaced, not reused:
  // the result holds exactly "new", has mode 0644 rather than 0400, and no .tmp remains.
  ASSERT_TRUE(WriteTestFile(path + ".tmp", "left by a crash, longer than the new content"));
  SetMode(path + ".tmp", 0400);

  ASSERT_TRUE(ReplaceFileAtomically(path, "new", {.fixedTemporaryName = true}).Ok());

  EXPECT_EQ(ReadTestFile(path), QByteArray("new"));
  EXPECT_EQ(ModeOf(path), 0644u);
  EXPECT_EQ(Entries(), QStringList{"store.json"});
}

TEST_F(AtomicFileTest, AFailureLeavesEverythingAsItWas) {
  // Each row expects a specific code. A missing folder gives CannotCreateTemporary, while an empty
  // path and a non-empty folder at the target give WriteFailed.
  const struct {
    const char* what;
    QString path;
    ReplaceOptions options;
    std::function<void()> prepare;
    Code expected;
  } rows[] = {
      {"missing folder", Path("missing/file.dat"), {}, [] {}, Code::CannotCreateTemporary},
      {"empty path", QString(), {}, [] {}, Code::WriteFailed},
      {"a folder in the way",
       Path("taken"),
       {},
       [this] { ASSERT_TRUE(WriteTestFile(Path("taken/inside"), "kept")); },
       Code::WriteFailed},
      // A link planted at the temporary name must not lead the write elsewhere.
      {"a link at the fixed temporary name",
       Path("file.dat"),
       {.fixedTemporaryName = true},
       [this] { ASSERT_TRUE(QFile::link(Path("victim"), Path("file.dat.tmp"))); },
       Code::CannotCreateTemporary},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Clears whatever the previous row's prepare step added before file.dat and victim are written
    // again.
    ASSERT_TRUE(QDir(m_env.Path("out")).removeRecursively());
    ASSERT_TRUE(WriteTestFile(Path("file.dat"), "old"));
    ASSERT_TRUE(WriteTestFile(Path("victim"), "victim"));
    row.prepare();
    // Taken after prepare, so a planted link or folder counts as state that must survive the
    // failed write.
    const QStringList before = Entries();

    const FileWriteResult result = ReplaceFileAtomically(row.path, "new", row.options);

    EXPECT_EQ(result.code, row.expected);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_EQ(ReadTestFile(Path("file.dat")), QByteArray("old"));
    // victim still holding "victim" shows the write did not go through the link planted at the
    // temporary name.
    EXPECT_EQ(ReadTestFile(Path("victim")), QByteArray("victim"));
    EXPECT_EQ(Entries(), before);
  }
}

// Writes a body larger than the file size limit over ARGS[0] with every temporary file
// kind; exits 0 when each write was reported as failed.
TARVIK_TEST_CHILD(ReplaceBeyondFileSizeLimit) {
  ::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing us
  // A 4096-byte limit: the 3000-byte earlier file fits, but the 100000-byte body does not.
  const rlimit limit{4096, 4096};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const QByteArray body(100000, 'n');
  // Tries both a plain write and a synced write with the fixed temporary name; any code other than
  // WriteFailed makes the child exit with 1.
  for (const bool fixed : {false, true}) {
    const FileWriteResult result =
        ReplaceFileAtomically(args.value(0), body, {.syncToDisk = fixed, .fixedTemporaryName = fixed});
    if (result.code != Code::WriteFailed) {
      return 1;
    }
  }
  return 0;
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileWhole) {
  const QString path = Path("package.zip");
  const QByteArray earlier(3000, 'e');
  ASSERT_TRUE(WriteTestFile(path, earlier));

  // Runs in a child so that the size limit and the ignored SIGXFSZ stay out of this test program.
  EXPECT_EQ(RunChild("ReplaceBeyondFileSizeLimit", {path}), 0);

  EXPECT_EQ(ReadTestFile(path), earlier);
  // Both failed writes removed their temporary files.
  EXPECT_EQ(Entries(), QStringList{"package.zip"});
}

}  // namespace
}  // namespace platform
