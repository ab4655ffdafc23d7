#include "app/core/ProgramLaunch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <QUrl>

#include "app/core/DebugMode.h"
#include "common/ProgramNames.h"
#include "common/platform/ChildEndWatch.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/ProcessLauncher.h"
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
    WaitWithEvents(started.nPid);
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

bool IsWebAddress(const QString& url) {
  // The scheme decides which handler the desktop's opener starts, so it is read the way
  // the opener reads it: the text's own beginning, with nothing in front.
  const QUrl parsed(url);
  const QString scheme = parsed.scheme().toLower();
  return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !parsed.host().isEmpty() && url.trimmed() == url;
}

int OpenInBrowser(const QString& url) {
  // Only web pages go to the browser: the update address arrives over plain HTTP, and
  // any other scheme or a local path would reach whatever handler the desktop has.
  if (!IsWebAddress(url)) {
    if (IsDebugMode()) {
      qWarning().noquote() << "Refused to open a non-web address:" << url;
    }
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
