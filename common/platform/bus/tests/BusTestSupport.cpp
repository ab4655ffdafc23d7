/*
 * Helpers for tests that run child processes: starting a child with its output channels kept
 * apart, and waiting until a window title appears on or leaves the session bus.
 */
#include "common/platform/bus/tests/BusTestSupport.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QSignalSpy>

#include "common/platform/bus/BusProtocol.h"
#include "tests/support/ChildProcess.h"
#include "common/platform/bus/WindowDirectory.h"

namespace {

constexpr int kWaitMs = 10000;

bool WaitForBusState(const QString& title, bool present) {
  QDBusServiceWatcher watcher(
      platform::WindowBusName(title), QDBusConnection::sessionBus(),
      present ? QDBusServiceWatcher::WatchForRegistration : QDBusServiceWatcher::WatchForUnregistration);
  QSignalSpy spy(&watcher, present ? &QDBusServiceWatcher::serviceRegistered
                                   : &QDBusServiceWatcher::serviceUnregistered);
  // The watcher exists before the check, so a change in between is not missed.
  return platform::WindowExists(title) == present || spy.wait(kWaitMs);
}

}  // namespace

void StartTestChild(QProcess& process, const QString& name, const QStringList& args) {
  const QStringList command = ChildCommandLine(name, args);
  // Separate channels let a test read the child's standard output on its own.
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start(command.first(), command.mid(1));
}

bool WaitForBusWindow(const QString& title) { return WaitForBusState(title, true); }

bool WaitForBusWindowGone(const QString& title) { return WaitForBusState(title, false); }
