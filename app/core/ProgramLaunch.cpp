#include "app/core/ProgramLaunch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "common/ProgramNames.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/ProcessLauncher.h"
#include "common/platform/bus/WindowDirectory.h"

namespace {

// Called through syscall(): glibc 2.36 declares pidfd_open without C linkage for C++.
int OpenPidFd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

void ReapBlocking(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Runs a local event loop until the process behind PID has ended, then reaps it.
// User input stays queued meanwhile, so that no click reaches a window before the
// started program is done, while painting, timers and bus requests go on.
void WaitWithEvents(pid_t pid) {
  const int pidfd = QCoreApplication::instance() != nullptr ? OpenPidFd(pid) : -1;
  if (pidfd < 0) {
    // No application object, or a kernel without pidfd (before 5.3): block.
    ReapBlocking(pid);
    return;
  }
  {
    // A pidfd turns readable once the process has ended, however quickly it ends.
    QEventLoop loop;
    QSocketNotifier ended(pidfd, QSocketNotifier::Read);
    QObject::connect(&ended, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  ::close(pidfd);
  ReapBlocking(pid);
}

platform::LaunchRequest OpenRequest(const QString& path, const QString& arguments) {
  platform::LaunchRequest request;
  request.strProgram = path;
  request.arguments = SplitArguments(arguments);
  return request;
}

}  // namespace

QStringList SplitArguments(const QString& arguments) { return QProcess::splitCommand(arguments); }

void LaunchProgram(const QString& path, const QString& arguments, const QString& windowTitle) {
  if (path.isEmpty()) {
    return;
  }
  // The program's own window comes forward first, so that what it starts opens in
  // front of it.
  platform::PostWindowActivate(windowTitle);
  platform::CurrentLauncher().Open(OpenRequest(path, arguments));
}

void RunAndWait(const QString& path, const QString& arguments) {
  platform::LaunchRequest request = OpenRequest(path, arguments);
  request.bCallerReaps = true;
  const platform::LaunchResult started = platform::CurrentLauncher().Open(request);
  if (started.bStarted && started.nPid > 0) {
    WaitWithEvents(static_cast<pid_t>(started.nPid));
  }
}

void StartTrayProgram() {
  if (platform::WindowExists(kTrayWindowTitle.toString())) {
    return;
  }
  platform::LaunchRequest request;
  request.strProgram = platform::ExeFolder() + kTrayProgramFile.toString();
  platform::CurrentLauncher().Start(request);
}

int OpenInBrowser(const QString& url) {
  if (url.isEmpty() || url.startsWith('-')) {
    return -1;
  }
  // $BROWSER may list several programs separated by ":"; the first one is used, and
  // taken as one program file, never as a command line.
  const QString browser = QString::fromLocal8Bit(qgetenv("BROWSER")).section(':', 0, 0);
  platform::LaunchRequest request;
  request.strProgram = browser.isEmpty() ? QStringLiteral("xdg-open") : browser;
  request.arguments = QStringList{url};
  return platform::CurrentLauncher().Start(request).bStarted ? 0 : -1;
}
