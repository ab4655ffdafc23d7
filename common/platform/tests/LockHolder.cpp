/*
 * Holds locks on paths from a child process, optionally as another user, so tests can see what
 * happens when someone else holds them. LockHolder starts the HoldLocks child through
 * ChildCommandLine and reads its report line by line until "ready", keeping the paths the child
 * reports as held. The destructor closes the child's standard input so it ends and releases its
 * locks, and kills it if it does not finish in time. For each path, the child takes an exclusive
 * flock and, on regular files, also a shared open-file-description lock.
 */
#include "common/platform/tests/LockHolder.h"

#include <QFile>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tests/support/ChildProcess.h"

namespace {

// The user "nobody" of Debian.
constexpr uid_t kOtherUser = 65534;
// Bounds starting the child, each wait for output, and each wait for it to end.
constexpr int kTimeoutMs = 30000;

// Supplementary groups and the group are changed first, because after the user ID is dropped the
// process may no longer change them. All three calls need root.
bool BecomeOtherUser() {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kOtherUser, kOtherUser, kOtherUser) == 0 &&
         ::setresuid(kOtherUser, kOtherUser, kOtherUser) == 0;
}

}  // namespace

// args[0] is "this" or "other"; every further argument is a path to hold. Prints one line
// per path ("held PATH" or "refused PATH: reason"), then "ready", and holds until its
// standard input ends.
TARVIK_TEST_CHILD(HoldLocks) {
  if (args.value(0) == "other" && !BecomeOtherUser()) {
    // Still prints "ready" so that the parent's read loop stops.
    std::printf("cannot become another user: %s\nready\n", std::strerror(errno));
    std::fflush(stdout);
    return 1;
  }
  for (const QString& path : args.mid(1)) {
    const QByteArray name = QFile::encodeName(path);
    // A folder cannot be opened with O_CREAT.
    int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A path that is not a folder is opened as a file, and created with mode 0600 if it is
    // missing.
    if (fd < 0) {
      fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    }
    // A failure is reported for that path only; the loop goes on to the next one.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      std::printf("refused %s: %s\n", qPrintable(path), std::strerror(errno));
      continue;
    }
    struct stat info {};
    // Descriptors are never closed, so every lock lasts until the child exits.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      struct flock shared {};
      shared.l_type = F_RDLCK;
      shared.l_whence = SEEK_SET;
      ::fcntl(fd, F_OFD_SETLK, &shared);
    }
    std::printf("held %s\n", qPrintable(path));
  }
  std::printf("ready\n");
  std::fflush(stdout);
  char buffer[64];
  // Blocks until standard input reaches its end, which happens when the parent closes its write
  // channel.
  while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  return 0;
}

LockHolder::LockHolder(const QStringList& paths, As who) {
  const QStringList command =
      ChildCommandLine("HoldLocks", QStringList{who == As::OtherUser ? "other" : "this"} + paths);
  // Separate channels keep the child's standard error out of the parsed report.
  m_process.setProcessChannelMode(QProcess::SeparateChannels);
  m_process.start(command.first(), command.mid(1));
  if (!m_process.waitForStarted(kTimeoutMs)) {
    m_report = "cannot start: " + m_process.errorString();
    return;
  }
  // Stops at "ready", at the child's exit, or after a wait with no new output. In the last two
  // cases m_ready stays false.
  while (!m_ready && m_process.state() == QProcess::Running) {
    if (!m_process.canReadLine() && !m_process.waitForReadyRead(kTimeoutMs)) {
      break;
    }
    while (m_process.canReadLine()) {
      // Each line is kept without its newline, and m_report collects every line read.
      const QString line = QString::fromLocal8Bit(m_process.readLine()).chopped(1);
      m_report += line + '\n';
      if (line == "ready") {
        m_ready = true;
      } else if (line.startsWith("held ")) {
        // The text after "held " is the path.
        m_held << line.mid(5);
      }
    }
  }
}

LockHolder::~LockHolder() {
  // Ending the child's input ends its read loop, and the child's exit releases its locks.
  m_process.closeWriteChannel();
  if (!m_process.waitForFinished(kTimeoutMs)) {
    m_process.kill();
    m_process.waitForFinished(kTimeoutMs);
  }
}
