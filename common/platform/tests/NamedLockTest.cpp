/*
 * Tests NamedLock, a lock known by a name and kept in a lock file in the runtime folder, against
 * other processes and against other lock objects in the same process. Two child entry points run
 * inside the test binary. TryLock makes one attempt and reports the outcome as its exit code.
 * HoldLock takes the lock, prints a line and sleeps until it is killed. The tests run these
 * children while the parent holds or releases the lock. Some tests point XDG_RUNTIME_DIR at a
 * plain file, or unset it, to control which folder the lock file goes into.
 */
#include "common/platform/NamedLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "common/platform/KnownFolders.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

extern char** environ;

namespace platform {
namespace {

// Exit codes of the child entry points; the parent compares RunChild's result with them, so the
// two must differ.
constexpr int kGotLock = 0;
constexpr int kRefused = 1;

// Tries the lock ARGS[0] once: kGotLock or kRefused.
TARVIK_TEST_CHILD(TryLock) {
  NamedLock lock(args.value(0));
  return lock.TryLock() ? kGotLock : kRefused;
}

// Takes the lock ARGS[0], says so on standard output and sleeps until killed.
TARVIK_TEST_CHILD(HoldLock) {
  NamedLock lock(args.value(0));
  if (!lock.TryLock()) {
    return kRefused;
  }
  // The parent waits for exactly this line before it tries the lock, so the line is written only
  // after TryLock succeeded. It is flushed because standard output to a pipe is fully buffered.
  std::fputs("locked\n", stdout);
  std::fflush(stdout);
  ::sleep(120);
  // Reached only if the child outlives the two-minute sleep; the test kills it long before that.
  return kGotLock;
}

// The blank in the name is kept in the lock file name, as LockFileNamesKeepBlanksAndLoseSlashes
// checks.
const QString kName = "Tarvik Wenlo_configure";

using NamedLockTest = IsolatedTest;

TEST_F(NamedLockTest, SecondHolderInAnotherProcessIsRefusedUntilUnlock) {
  NamedLock lock(kName);
  ASSERT_TRUE(lock.TryLock()) << lock.ErrorString().toStdString();
  EXPECT_EQ(RunChild("TryLock", {kName}), kRefused);
  // Another name maps to another lock file, so that lock is free even while kName is held.
  EXPECT_EQ(RunChild("TryLock", {"Tarvik_Setup_configure"}), kGotLock);
  lock.Unlock();
  EXPECT_FALSE(lock.IsLocked());
  EXPECT_EQ(RunChild("TryLock", {kName}), kGotLock);
}

// The conflict is per object, not per process: two NamedLock objects for one name exclude each
// other just as two processes do.
TEST_F(NamedLockTest, SecondLockObjectInTheSameProcessIsRefused) {
  NamedLock first(kName);
  NamedLock second(kName);
  ASSERT_TRUE(first.TryLock());
  EXPECT_FALSE(second.TryLock());
  EXPECT_FALSE(second.IsLocked());
  EXPECT_TRUE(second.ErrorString().contains(kName)) << second.ErrorString().toStdString();
  // HeldByAnother separates a refusal caused by contention from a refusal caused by an error; see
  // the next test for the error case.
  EXPECT_TRUE(second.HeldByAnother());
  // TryLock on an object that already holds its lock returns true again.
  EXPECT_TRUE(first.TryLock()) << "taking a held lock again is harmless";
}

// The runtime folder is a regular file here, so TryLock fails for a reason other than contention,
// and HeldByAnother must stay false.
TEST_F(NamedLockTest, ALockThatCannotBeTriedIsNotHeldByAnother) {
  ASSERT_TRUE(WriteTestFile(m_env.Path("not-a-folder"), "x"));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_env.Path("not-a-folder")));
  NamedLock lock(kName);
  EXPECT_FALSE(lock.TryLock());
  EXPECT_FALSE(lock.HeldByAnother());
  EXPECT_FALSE(lock.ErrorString().isEmpty());
}

TEST_F(NamedLockTest, LockIsFreeAfterTheHolderIsKilled) {
  QProcess holder;
  const QStringList command = ChildCommandLine("HoldLock", {kName});
  holder.start(command.first(), command.mid(1));
  ASSERT_TRUE(holder.waitForStarted());
  // A line can arrive in several chunks, so the loop waits until a whole line is there. Each wait
  // is capped at 30 s, so a child that never locks fails the test instead of hanging it.
  while (!holder.canReadLine()) {
    ASSERT_TRUE(holder.waitForReadyRead(30000)) << "the holder never took the lock";
  }
  ASSERT_EQ(holder.readLine(), "locked\n");

  NamedLock lock(kName);
  EXPECT_FALSE(lock.TryLock());
  ::kill(pid_t(holder.processId()), SIGKILL);
  // The kill is finished before the retry, so the kernel has already closed the killed child's
  // descriptor and released its lock.
  ASSERT_TRUE(holder.waitForFinished(30000));
  EXPECT_TRUE(lock.TryLock()) << lock.ErrorString().toStdString();
}

// True while process PID has a descriptor open on the file at PATH.
bool HoldsFile(pid_t pid, const QString& path) {
  // The path is resolved through links so it can be compared with the targets of /proc/PID/fd,
  // which the kernel gives as resolved paths.
  const QString target = QFileInfo(path).canonicalFilePath();
  const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
  // Each entry is a link named by a descriptor number. System keeps in the list links whose target
  // is not a file, such as sockets.
  for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
    if (fd.symLinkTarget() == target) {
      return true;
    }
  }
  return false;
}

TEST_F(NamedLockTest, StartedProgramsDoNotInheritTheLock) {
  NamedLock lock(kName);
  ASSERT_TRUE(lock.TryLock());
  ASSERT_TRUE(HoldsFile(::getpid(), NamedLock::LockFilePath(kName)))
      << "the check sees the holder's own file";
  // A plain spawn without any closing of files: only O_CLOEXEC keeps the lock out.
  pid_t pid = 0;
  char program[] = "/bin/sleep";
  char seconds[] = "60";
  char* argv[] = {program, seconds, nullptr};
  // No file actions are given, so every descriptor without close-on-exec would be passed to
  // /bin/sleep.
  ASSERT_EQ(posix_spawn(&pid, program, nullptr, nullptr, argv, environ), 0);
  // The kernel lets the spawning parent go on before the new program's close-on-exec
  // descriptors are closed: wait for that, which never happens without O_CLOEXEC.
  const QDeadlineTimer deadline(30000);
  // Polls every millisecond for at most 30 s.
  while (HoldsFile(pid, NamedLock::LockFilePath(kName)) && !deadline.hasExpired()) {
    ::usleep(1000);
  }
  EXPECT_FALSE(HoldsFile(pid, NamedLock::LockFilePath(kName))) << "the started program inherited the lock";
  lock.Unlock();
  // A child can take the lock after Unlock, so the sleeping program holds no copy of it.
  EXPECT_EQ(RunChild("TryLock", {kName}), kGotLock);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// Slashes and NUL become '_', blanks stay, and ".lock" is appended. For example "a/../b" gives
// "a_.._b.lock", a file directly in the runtime folder.
TEST_F(NamedLockTest, LockFileNamesKeepBlanksAndLoseSlashes) {
  const struct {
    QString name;
    QString file;
  } rows[] = {
      {"Tarvik Wenlo_configure", "Tarvik Wenlo_configure.lock"},
      {"a/../b", "a_.._b.lock"},
      {QString("nul") + QChar(0) + "x", "nul_x.lock"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(NamedLock::LockFilePath(row.name), RuntimeFolder() + row.file);
  }
  NamedLock lock("a/../b");
  ASSERT_TRUE(lock.TryLock()) << lock.ErrorString().toStdString();
  EXPECT_TRUE(QFileInfo::exists(RuntimeFolder() + "a_.._b.lock"));
}

// With XDG_RUNTIME_DIR unset, RuntimeFolder names a folder that does not exist yet. TryLock
// creates it with mode 0700.
TEST_F(NamedLockTest, MissingRuntimeFolderIsCreatedPrivate) {
  qunsetenv("XDG_RUNTIME_DIR");
  const QString folder = RuntimeFolder();
  ASSERT_FALSE(QFileInfo::exists(folder));
  NamedLock lock(kName);
  ASSERT_TRUE(lock.TryLock()) << lock.ErrorString().toStdString();
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The refusal in another process shows that the lock in the new folder really holds.
  EXPECT_EQ(RunChild("TryLock", {kName}), kRefused);
}

TEST_F(NamedLockTest, UnusableRuntimeFolderIsReported) {
  ASSERT_TRUE(WriteTestFile(m_env.Path("not-a-folder"), "x"));
  qputenv("XDG_RUNTIME_DIR", m_env.Path("not-a-folder").toUtf8());
  NamedLock lock(kName);
  EXPECT_FALSE(lock.TryLock());
  EXPECT_TRUE(lock.ErrorString().contains("not-a-folder")) << lock.ErrorString().toStdString();
}

// Handing the folder to the next user id works only for root, so the test skips everywhere else.
// After the refusal, no lock file may be left in the other user's folder.
TEST_F(NamedLockTest, RuntimeFolderOfAnotherUserIsRefused) {
  // Someone else made the shared fallback folder first.
  qunsetenv("XDG_RUNTIME_DIR");
  const QString folder = RuntimeFolder();
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
  if (::chown(QFile::encodeName(folder).constData(), ::geteuid() + 1, ::getegid()) != 0) {
    GTEST_SKIP() << "only root can hand a folder to another user";
  }
  NamedLock lock(kName);
  EXPECT_FALSE(lock.TryLock());
  EXPECT_TRUE(lock.ErrorString().contains("another user")) << lock.ErrorString().toStdString();
  EXPECT_FALSE(QFileInfo::exists(NamedLock::LockFilePath(kName)));
}

}  // namespace
}  // namespace platform
