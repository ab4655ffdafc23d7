/*
 * Checks that windows that BusWindow puts on the session bus can be found, closed and activated
 * through the platform directory functions. The windows live either in this process or in
 * WindowChild programs started by StartTestChild. Each cross-process test waits until the child's
 * title appears on the bus, posts one request, then reads the child's exit code to learn which
 * request arrived. Tests within this process watch the window's signals with QSignalSpy, so
 * delivery depends on the event loop that the spy's wait runs. The fixed exit codes and the token
 * tie each child's outcome to the request that was posted.
 */
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include "common/platform/bus/BusProtocol.h"
#include "common/platform/bus/BusWindow.h"
#include "common/platform/bus/WindowDirectory.h"
#include "common/platform/bus/tests/BusTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"

using platform::BusWindow;

namespace {

// Codes the child exits with to say which request arrived. They differ from 0 and from the 1 used
// for timeouts and bad tokens, so no other ending can pass for a request.
constexpr int kClosedExit = 10;
constexpr int kActivatedExit = 11;
constexpr int kActivatedWithTokenExit = 12;
// The child compares the token it receives with this one, so a token that arrives altered makes it
// exit with 1 instead of kActivatedWithTokenExit.
const QString kToken = QStringLiteral("wl-token-1");
// Upper bound for every wait on a child, a bus call or a signal spy.
constexpr int kWaitMs = 10000;

}  // namespace

// A program with one window titled args[0] that ends when asked to close or to come
// forward, with an exit code that tells which request arrived. With args[1] it then
// opens a second window of that title, to tell the test that the first one is set up.
TARVIK_TEST_CHILD(WindowChild) {
  // Constructed before the second window, so by the time the second title shows on the bus, this
  // window has already been set up.
  BusWindow window(args.value(0));
  QObject::connect(&window, &BusWindow::closeRequested, [] { QCoreApplication::exit(kClosedExit); });
  QObject::connect(&window, &BusWindow::activateRequested, [](const QString& token) {
    // An empty token gives 11, kToken gives 12, and any other token gives 1, which the test's exit
    // code check then rejects.
    QCoreApplication::exit(token.isEmpty() ? kActivatedExit : token == kToken ? kActivatedWithTokenExit : 1);
  });
  // When only a title was passed, args.value(1) yields an empty QString.
  BusWindow ready(args.value(1));
  // A child that never receives a request exits with 1 after 30 s, which is later than kWaitMs, so
  // the test's own wait fails first.
  QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
  return QCoreApplication::exec();
}

// For each row, a child window is started, found by its exact title, sent one request, and must
// exit with that request's code. Its title must then leave the bus, and a further close must
// report failure. The last row uses a title with non-ASCII UTF-8 characters.
TEST(WindowDirectory, RequestsReachTheWindowOfAnotherProgram) {
  ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
  const struct {
    const char* title;
    // The directory function under test; it returns false when no window of the title is on the
    // bus.
    bool (*post)(const QString&);
    int exitCode;
  } cases[] = {
      {"Tarvik Wenlo", platform::PostWindowClose, kClosedExit},
      {"Tarvik Wenlo Glimmet", platform::PostWindowActivate, kActivatedExit},
      {"Fen\xc3\xaatre \xe2\x9c\x93", platform::PostWindowClose, kClosedExit},
  };
  for (const auto& c : cases) {
    const QString title = QString::fromUtf8(c.title);
    SCOPED_TRACE(c.title);
    QProcess child;
    StartTestChild(child, "WindowChild", {title});
    ASSERT_TRUE(WaitForBusWindow(title));
    EXPECT_TRUE(platform::WindowExists(title));
    // Titles are compared whole: one trailing space must not match.
    EXPECT_FALSE(platform::WindowExists(title + " "));

    ASSERT_TRUE(c.post(title));
    ASSERT_TRUE(child.waitForFinished(kWaitMs));
    EXPECT_EQ(child.exitCode(), c.exitCode);
    ASSERT_TRUE(WaitForBusWindowGone(title));
    // Once the owner is gone, a close finds no window and returns false.
    EXPECT_FALSE(platform::PostWindowClose(title));
  }
}

// Each window method is called directly over the bus with wrong argument types or counts, plus one
// unknown method, and every call must get an error reply. The child must still be running
// afterwards, so none of the calls acted as a close or an activate. A valid activate then ends it
// with the usual code.
TEST(WindowDirectory, CallsWithWrongArgumentsAreRefused) {
  const QString title = "Strict Window";
  QProcess child;
  StartTestChild(child, "WindowChild", {title});
  ASSERT_TRUE(WaitForBusWindow(title));
  const struct {
    const char* method;
    QList<QVariant> args;
  } cases[] = {
      {"Close", {1}},
      {"Close", {"now"}},
      {"Activate", {true}},
      {"ActivateWithToken", {}},
      {"ActivateWithToken", {7}},
      {"Destroy", {}},
  };
  QDBusConnection bus = QDBusConnection::sessionBus();
  for (const auto& c : cases) {
    // The call is built with the same protocol helpers the directory uses, so only the method name
    // and the arguments differ from a valid request.
    QDBusMessage call =
        QDBusMessage::createMethodCall(platform::WindowBusName(title), platform::WindowObjectPath(title),
                                       platform::kWindowInterface, c.method);
    call.setArguments(c.args);
    // A blocking call, so each reply is in hand before the next case is sent.
    EXPECT_EQ(bus.call(call, QDBus::Block, kWaitMs).type(), QDBusMessage::ErrorMessage) << c.method;
  }
  EXPECT_EQ(child.state(), QProcess::Running);
  ASSERT_TRUE(platform::PostWindowActivate(title));
  ASSERT_TRUE(child.waitForFinished(kWaitMs));
  EXPECT_EQ(child.exitCode(), kActivatedExit);
}

// Has the same signature as the post functions, and sends kToken along with the activation.
bool PostActivateWithToken(const QString& title) { return platform::PostWindowActivate(title, kToken); }

TEST(WindowDirectory, AnActivationTokenTravelsWithTheRequest) {
  const QString title = "Token Window";
  QProcess child;
  StartTestChild(child, "WindowChild", {title});
  ASSERT_TRUE(WaitForBusWindow(title));
  ASSERT_TRUE(PostActivateWithToken(title));
  ASSERT_TRUE(child.waitForFinished(kWaitMs));
  EXPECT_EQ(child.exitCode(), kActivatedWithTokenExit);
}

TEST(WindowDirectory, AnActivationTokenReachesAWindowOfThisProcess) {
  BusWindow window("Own Token Window");
  QSignalSpy activations(&window, &BusWindow::activateRequested);
  ASSERT_TRUE(PostActivateWithToken("Own Token Window"));
  ASSERT_TRUE(activations.wait(kWaitMs));
  // First emission, first argument: the token arrives unchanged even when sender and window share
  // this process.
  EXPECT_EQ(activations.at(0).at(0).toString(), kToken);
}

// Two children hold the same title. The second also opens "Second Ready" so the test knows it is
// already queued for the name. Closing the first must pass the bus name to the second, after which
// an activate ends the second child with the activate code.
TEST(WindowDirectory, ASecondProgramWithTheTitleTakesOverWhenTheFirstEnds) {
  const QString title = "Tarvik Wenlo";
  QProcess first;
  StartTestChild(first, "WindowChild", {title});
  ASSERT_TRUE(WaitForBusWindow(title));
  QProcess second;
  StartTestChild(second, "WindowChild", {title, "Second Ready"});
  ASSERT_TRUE(WaitForBusWindow("Second Ready"));

  // Set up before the close, so the owner change cannot happen unobserved. The later check accepts
  // a change already recorded or waits for one.
  QDBusServiceWatcher watcher(platform::WindowBusName(title), QDBusConnection::sessionBus(),
                              QDBusServiceWatcher::WatchForOwnerChange);
  QSignalSpy ownerChanged(&watcher, &QDBusServiceWatcher::serviceOwnerChanged);
  ASSERT_TRUE(platform::PostWindowClose(title));
  ASSERT_TRUE(first.waitForFinished(kWaitMs));
  EXPECT_EQ(first.exitCode(), kClosedExit);
  // The bus hands the name to the waiting program once it has seen the first one end.
  ASSERT_TRUE(!ownerChanged.isEmpty() || ownerChanged.wait(kWaitMs));
  // The signal's arguments are the name, the old owner and the new owner. A non-empty new owner
  // means the name moved to the second child rather than being released.
  EXPECT_FALSE(ownerChanged.first().at(2).toString().isEmpty());
  ASSERT_TRUE(platform::PostWindowActivate(title));
  ASSERT_TRUE(second.waitForFinished(kWaitMs));
  EXPECT_EQ(second.exitCode(), kActivatedExit);
}

TEST(WindowDirectory, MissingWindowsAreNotFound) {
  EXPECT_FALSE(platform::WindowExists("No Such Window"));
  EXPECT_FALSE(platform::PostWindowClose("No Such Window"));
  EXPECT_FALSE(platform::PostWindowActivate("No Such Window"));
  // An empty title is never found.
  EXPECT_FALSE(platform::WindowExists(""));
}

// Both requests go to a window of this process. The spies stay at zero until closed.wait runs the
// event loop, and by then the activate, posted first, has arrived exactly once.
TEST(WindowDirectory, RequestsToThisProcessArriveQueued) {
  BusWindow window("Own Window");
  QSignalSpy closed(&window, &BusWindow::closeRequested);
  QSignalSpy activated(&window, &BusWindow::activateRequested);
  ASSERT_TRUE(platform::WindowExists("Own Window"));

  ASSERT_TRUE(platform::PostWindowActivate("Own Window"));
  ASSERT_TRUE(platform::PostWindowClose("Own Window"));
  // Posted, not sent: nothing has arrived while the caller still runs.
  EXPECT_EQ(activated.count(), 0);
  EXPECT_EQ(closed.count(), 0);
  ASSERT_TRUE(closed.wait(kWaitMs));
  EXPECT_EQ(activated.count(), 1);
}

TEST(WindowDirectory, RenamedAndDestroyedWindowsLeaveTheDirectory) {
  {
    BusWindow window("First Title");
    ASSERT_TRUE(WaitForBusWindow("First Title"));
    // The registration moves at once: the old title is gone and the new one is present without any
    // wait. Leaving the block destroys the window, which removes the new title.
    window.SetTitle("Second Title");
    EXPECT_FALSE(platform::WindowExists("First Title"));
    EXPECT_TRUE(platform::WindowExists("Second Title"));
  }
  EXPECT_FALSE(platform::WindowExists("Second Title"));
}

// Destroying one of two windows with the same title must keep the title on the bus. The remaining
// window still receives the close.
TEST(WindowDirectory, TwoWindowsOfOneTitleKeepItUntilTheLastIsGone) {
  auto first = std::make_unique<BusWindow>("Shared Title");
  BusWindow second("Shared Title");
  QSignalSpy secondClosed(&second, &BusWindow::closeRequested);
  first.reset();
  ASSERT_TRUE(platform::WindowExists("Shared Title"));
  ASSERT_TRUE(platform::PostWindowClose("Shared Title"));
  EXPECT_TRUE(secondClosed.wait(kWaitMs));
}
