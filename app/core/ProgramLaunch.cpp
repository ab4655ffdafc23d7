#include "app/core/ProgramLaunch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>

#include "app/core/DebugMode.h"
#include "common/ProgramNames.h"
#include "common/platform/ChildEndWatch.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/ProcessLauncher.h"
#include "common/platform/WebAddress.h"
#include "common/platform/bus/WindowDirectory.h"

namespace {

// Runs a local event loop until the process behind PID has ended, then reaps it.
// User input stays queued meanwhile, so that no click reaches a window before the
// started program is done, while painting, timers and bus requests go on.
void WaitWithEvents(qint64 pid) {
  if (QCoreApplication::instance() != nullptr) {
    const platform::ChildEndWatch watch(pid);
    if (watch.IsValid()) {
      QEventLoop loop;
      QSocketNotifier ended(watch.Descriptor(), QSocketNotifier::Read);
      QObject::connect(&ended, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
      loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
  }
  // Without an application object, or on a kernel without process descriptors, this
  // blocks until the program ends.
  platform::WaitForChild(pid);
}

platform::LaunchRequest OpenRequest(const QString& path, const QString& arguments) {
  platform::LaunchRequest request;
  request.program = path;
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
  request.callerReaps = true;
  const platform::LaunchResult started = platform::CurrentLauncher().Open(request);
  if (started.started && started.pid > 0) {
    WaitWithEvents(started.pid);
  }
}

void StartTrayProgram() {
  if (platform::WindowExists(kTrayWindowTitle.toString())) {
    return;
  }
  platform::LaunchRequest request;
  request.program = platform::ExeFolder() + kTrayProgramFile.toString();
  platform::CurrentLauncher().Start(request);
}

int OpenInBrowser(const QString& url) {
  // Only web pages go to the browser: the update address arrives over plain HTTP, and
  // any other scheme or a local path would reach whatever handler the desktop has.
  if (!platform::IsWebAddress(url)) {
    if (IsDebugMode()) {
      qWarning().noquote() << "Refused to open a non-web address:" << url;
    }
    return -1;
  }
  platform::LaunchRequest request;
  request.program = url;
  return platform::CurrentLauncher().Open(request).started ? 0 : -1;
}
