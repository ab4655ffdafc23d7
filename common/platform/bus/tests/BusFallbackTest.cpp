/*
 * Runs a child process that has no usable session bus, once with no address and once with an
 * unreachable one. The child checks that windows and broadcasts still work within its own process.
 */
#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "common/platform/bus/BroadcastListener.h"
#include "common/platform/bus/BroadcastMessages.h"
#include "common/platform/bus/BusWindow.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "common/platform/bus/WindowDirectory.h"

using platform::BroadcastListener;
using platform::BusWindow;

namespace {

constexpr int kWaitMs = 10000;

}  // namespace

// Without a session bus: this process's windows are still found, closed and brought
// forward, and broadcasts still reach this process's listeners. The exit code names
// the first check that failed.
TARVIK_TEST_CHILD(NoBusChild) {
  // Exits with 2 when a bus is still reachable, so the test cannot pass while checking nothing.
  if (QDBusConnection::sessionBus().isConnected()) {
    return 2;
  }
  BusWindow window("Tarvik Wenlo");
  QSignalSpy closed(&window, &BusWindow::closeRequested);
  QSignalSpy activated(&window, &BusWindow::activateRequested);
  // Only the exact title counts: a longer title that starts with it is not found.
  if (!platform::WindowExists("Tarvik Wenlo") || platform::WindowExists("Tarvik Wenlo Glimmet")) {
    return 3;
  }
  // wait runs the event loop, which delivers the queued request.
  if (!platform::PostWindowActivate("Tarvik Wenlo") || !activated.wait(kWaitMs)) {
    return 4;
  }
  if (!platform::PostWindowClose("Tarvik Wenlo") || !closed.wait(kWaitMs)) {
    return 5;
  }
  if (platform::PostWindowClose("Tarvik Wenlo Glimmet")) {
    return 6;
  }
  const quint32 id = platform::RegisterMessage("TARVIK_DEV_SYNC");
  BroadcastListener listener;
  QSignalSpy heard(&listener, &BroadcastListener::messageReceived);
  // Without a bus the listener must report IsOnBus false, and Broadcast delivers in process.
  // 0xFFFFFFFF checks that the top of the range survives that path too.
  if (listener.IsOnBus() || !platform::Broadcast(id, 0xFFFFFFFFu, 7) || !heard.wait(kWaitMs)) {
    return 7;
  }
  const QList<QVariant> message = heard.takeFirst();
  if (message.at(0).toUInt() != id || message.at(1).toUInt() != 0xFFFFFFFFu || message.at(2).toUInt() != 7) {
    return 8;
  }
  return 0;
}

TEST(BusFallback, WithoutASessionBusEverythingStaysInThisProcess) {
  const struct {
    const char* what;
    const char* address;  // nullptr: unset
  } cases[] = {
      {"address unset", nullptr},
      {"bus unreachable", "unix:path=/nonexistent/tarvik-bus-socket"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.remove("DISPLAY");  // no X11 autolaunch of a bus either
    if (c.address != nullptr) {
      env.insert("DBUS_SESSION_BUS_ADDRESS", c.address);
    }
    QProcess child;
    child.setProcessEnvironment(env);
    // The child's output goes straight to the test's own output.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    const QStringList command = ChildCommandLine("NoBusChild");
    child.start(command.first(), command.mid(1));
    // The child may wait kWaitMs three times: for activation, for close and for the broadcast.
    ASSERT_TRUE(child.waitForFinished(3 * kWaitMs));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
  }
}
