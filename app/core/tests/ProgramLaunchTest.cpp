/*
 * Checks ProgramLaunch's functions against RecordingLauncher, which replaces the platform launcher
 * while it lives and records each request instead of starting it. The waiting and tray tests
 * instead start a real child of this test program, WindowUntilClosed, which publishes a window on
 * the session bus. That lets them see another process's window and end it by posting a close.
 * Windows are found by title through BusWindow, WindowExists and PostWindowClose.
 */
#include "app/core/ProgramLaunch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include "common/ProgramNames.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/ProcessLauncher.h"
#include "common/platform/bus/BusProtocol.h"
#include "common/platform/bus/BusWindow.h"
#include "common/platform/bus/WindowDirectory.h"
#include "common/platform/bus/tests/BusTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

using platform::BusWindow;
using platform::LaunchRequest;
using platform::LaunchResult;

namespace {

// Upper bound for waiting on a signal or a child's end.
constexpr int kWaitMs = 10000;
// Longer than kWaitMs, so a child gives up on its own only after the test has stopped waiting for
// it.
constexpr int kChildGivesUpMs = 30000;

// Records what would have been started instead of starting it.
class RecordingLauncher : public platform::ProcessLauncher {
 public:
  // One recorded request, with whether it came through Start or Open.
  struct Call {
    QString kind;  // "start" or "open"
    LaunchRequest request;
  };

  // Registering in the constructor and clearing in the destructor ties the replacement to this
  // object's scope. Copying is deleted so that a copy's destructor cannot clear the registration
  // while the original still lives.
  RecordingLauncher() { platform::SetLauncherForTesting(this); }
  ~RecordingLauncher() override { platform::SetLauncherForTesting(nullptr); }
  RecordingLauncher(const RecordingLauncher&) = delete;
  RecordingLauncher& operator=(const RecordingLauncher&) = delete;

  LaunchResult Start(const LaunchRequest& request) override { return Record("start", request); }
  LaunchResult Open(const LaunchRequest& request) override { return Record("open", request); }

  // Public so that tests can read the calls and choose what the launcher reports.
  QList<Call> m_calls;
  // Reported as LaunchResult::started; OpenInBrowser's test sets it false to act as a browser that
  // cannot start.
  bool m_starts = true;

 private:
  // Each call is appended in order and answered with a default LaunchResult, except that started
  // comes from m_starts.
  LaunchResult Record(const QString& kind, const LaunchRequest& request) {
    m_calls.append({kind, request});
    LaunchResult result;
    result.started = m_starts;
    return result;
  }
};

// A command line's arguments for WORDS, each one quoted.
QString Quoted(const QStringList& words) {
  // Quotes inside a word are not escaped: {"a", "b c"} gives "a" "b c", which is enough for the
  // words these tests pass.
  QStringList quoted;
  for (const QString& word : words) {
    quoted.append('"' + word + '"');
  }
  return quoted.join(' ');
}

}  // namespace

// Publishes a window titled args[0] and stays until it is asked to close (or gives
// up after a while); then writes what ended it into the file args[1].
TARVIK_TEST_CHILD(WindowUntilClosed) {
  // args[0] is the window title and args[1] the file that receives the ending.
  BusWindow window(args.value(0));
  // Stays "gave up" unless closeRequested ran before the timer.
  QString ending = "gave up";
  QTimer giveUp;
  giveUp.setSingleShot(true);
  // After kChildGivesUpMs the loop quits anyway, so a child nobody closes still ends.
  QObject::connect(&giveUp, &QTimer::timeout, qApp, &QCoreApplication::quit);
  QObject::connect(&window, &BusWindow::closeRequested, qApp, [&ending] {
    ending = "closed";
    QCoreApplication::quit();
  });
  giveUp.start(kChildGivesUpMs);
  QCoreApplication::exec();
  // The exit code is 1 when the ending cannot be written.
  return WriteTestFile(args.value(1), ending.toUtf8()) ? 0 : 1;
}

// Blanks split words unless quoted, a tripled quote gives one literal quote, and shell characters
// stay in the words as plain text.
TEST(SplitArguments, SplitsLikeACommandLineWithoutAShell) {
  const struct {
    const char* name;
    QString arguments;
    QStringList words;
  } cases[] = {
      {"empty", "", {}},
      {"blanks only", "   ", {}},
      {"switches", " /S /D=x", {"/S", "/D=x"}},
      {"quoted blank", R"("a b" c)", {"a b", "c"}},
      {"literal quote", R"(say """hi""")", {"say", R"("hi")"}},
      {"shell characters stay text", "$HOME;rm *|x", {"$HOME;rm", "*|x"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitArguments(c.arguments), c.words) << c.name;
  }
}

TEST(LaunchProgram, WithoutAPathStartsNothingAndBringsNothingForward) {
  RecordingLauncher launcher;
  BusWindow window("Tarvik Wenlo");
  QSignalSpy activated(&window, &BusWindow::activateRequested);
  LaunchProgram({}, "/S", "Tarvik Wenlo");
  // Lets an activate request that may have been sent arrive before the spy is read.
  QCoreApplication::processEvents();
  EXPECT_TRUE(launcher.m_calls.isEmpty());
  EXPECT_EQ(activated.count(), 0);
}

TEST(LaunchProgram, BringsTheWindowForwardAndOpensTheProgramWithoutWaiting) {
  RecordingLauncher launcher;
  BusWindow window("Tarvik Wenlo");
  QSignalSpy activated(&window, &BusWindow::activateRequested);
  // Both the path and one argument hold blanks; the quoted argument must come out as one word
  // without its quotes.
  LaunchProgram("/opt/Maker Tool/Setup", R"(/S "/D=/opt/Maker Tool")", "Tarvik Wenlo");
  ASSERT_EQ(launcher.m_calls.size(), 1);
  const RecordingLauncher::Call& call = launcher.m_calls.first();
  EXPECT_EQ(call.kind, "open");
  EXPECT_EQ(call.request.program, "/opt/Maker Tool/Setup");
  EXPECT_EQ(call.request.arguments, QStringList({"/S", "/D=/opt/Maker Tool"}));
  // The launch neither waits nor leaves the child for the caller to reap.
  EXPECT_FALSE(call.request.wait);
  EXPECT_FALSE(call.request.callerReaps);
  // The activation may already have arrived, or it may still be on its way over the bus.
  EXPECT_TRUE(activated.count() == 1 || activated.wait(kWaitMs));
}

TEST(RunAndWait, OpensTheProgramWithItsArguments) {
  RecordingLauncher launcher;
  // The quotes inside /v"/qn" are removed, so the word becomes /v/qn.
  RunAndWait("/tmp/pkg/Setup", "/S /v\"/qn\"");
  ASSERT_EQ(launcher.m_calls.size(), 1);
  EXPECT_EQ(launcher.m_calls.first().kind, "open");
  EXPECT_EQ(launcher.m_calls.first().request.program, "/tmp/pkg/Setup");
  EXPECT_EQ(launcher.m_calls.first().request.arguments, QStringList({"/S", "/v/qn"}));
}

// The started program ends only when this program closes its window over the bus, and
// that request goes out from a bus watcher during the wait: so the wait both keeps the
// event loop running and lasts until the program has ended.
TEST(RunAndWait, ServesEventsUntilTheStartedProgramHasEnded) {
  // Gives the test its own folder for the child's ending file.
  TestEnvironment env;
  const QString title = "Run And Wait Probe";
  const QString ending = env.Path("ending.txt");
  // Fires once the child's window name is registered on the bus, and only then can the close be
  // posted.
  QDBusServiceWatcher watcher(platform::WindowBusName(title), QDBusConnection::sessionBus(),
                              QDBusServiceWatcher::WatchForRegistration);
  int closesSent = 0;
  QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered,
                   [&] { closesSent += platform::PostWindowClose(title) ? 1 : 0; });
  bool timerRan = false;
  // A zero-delay timer that runs only if the event loop turns during RunAndWait.
  QTimer::singleShot(0, [&] { timerRan = true; });

  // ChildCommandLine gives the program and then its arguments; Quoted joins the arguments back
  // into one text so that RunAndWait splits them into the same words.
  const QStringList command = ChildCommandLine("WindowUntilClosed", {title, ending});
  RunAndWait(command.first(), Quoted(command.mid(1)));

  EXPECT_TRUE(timerRan);
  EXPECT_EQ(closesSent, 1);
  // The file says "closed" only if the close request reached the child before it ended.
  EXPECT_EQ(ReadTestFile(ending), "closed") << "the program had not ended when the wait returned";
  EXPECT_FALSE(platform::WindowExists(title));
}

// With no tray window on the bus, glimmet in ExeFolder is started without arguments.
TEST(StartTrayProgram, StartsGlimmetBesideTheProgramWhenItIsNotRunning) {
  RecordingLauncher launcher;
  StartTrayProgram();
  ASSERT_EQ(launcher.m_calls.size(), 1);
  EXPECT_EQ(launcher.m_calls.first().request.program, platform::ExeFolder() + "glimmet");
  EXPECT_TRUE(launcher.m_calls.first().request.arguments.isEmpty());
}

TEST(StartTrayProgram, DoesNothingWhileTheTrayWindowExistsHereOrInAnotherProgram) {
  {
    RecordingLauncher launcher;
    // A tray-titled window in this very process is enough to stop the start.
    BusWindow window(kTrayWindowTitle.toString());
    StartTrayProgram();
    EXPECT_TRUE(launcher.m_calls.isEmpty()) << "window of this process";
  }
  TestEnvironment env;
  QProcess tray;
  StartTestChild(tray, "WindowUntilClosed", {kTrayWindowTitle.toString(), env.Path("ending.txt")});
  // The start is tried only once the child's window is visible on the bus.
  ASSERT_TRUE(WaitForBusWindow(kTrayWindowTitle.toString()));
  {
    RecordingLauncher launcher;
    StartTrayProgram();
    EXPECT_TRUE(launcher.m_calls.isEmpty()) << "window of another program";
  }
  // Closes the child so that it writes its ending and exits before the test ends.
  EXPECT_TRUE(platform::PostWindowClose(kTrayWindowTitle.toString()));
  EXPECT_TRUE(tray.waitForFinished(kWaitMs));
}

// Only http and https addresses with a host are accepted, and the scheme may be in capitals. An
// accepted address is opened as the program with no arguments and gives 0. Anything else,
// including a leading blank or an option-like text, gives -1 and reaches no launcher.
TEST(OpenInBrowser, OpensOnlyWebAddressesThroughTheLauncher) {
  const struct {
    const char* name;
    QString url;
    bool opened;
  } cases[] = {
      {"web address with a query", "http://127.0.0.1:8765/register?a=1&b=2", true},
      {"blanks and separators", "https://example.com/x y;z", true},
      {"scheme in capitals", "HTTPS://Example.com/update", true},
      {"empty url", "", false},
      {"url that reads as an option", "--version", false},
      {"local file address", "file:///etc/passwd", false},
      {"local path", "/home/user/Desktop/run.desktop", false},
      {"relative path", "update.sh", false},
      {"other scheme", "smb://server/share/setup", false},
      {"script scheme", "javascript:alert(1)", false},
      {"web scheme without a host", "http:///etc/passwd", false},
      {"leading blank", " http://example.com/", false},
  };
  for (const auto& c : cases) {
    // A fresh launcher for each row, so that calls do not pile up across rows.
    RecordingLauncher launcher;
    const int result = OpenInBrowser(c.url);
    if (!c.opened) {
      EXPECT_EQ(result, -1) << c.name;
      EXPECT_TRUE(launcher.m_calls.isEmpty()) << c.name;
      continue;
    }
    EXPECT_EQ(result, 0) << c.name;
    ASSERT_EQ(launcher.m_calls.size(), 1) << c.name;
    EXPECT_EQ(launcher.m_calls.first().kind, "open") << c.name;
    EXPECT_EQ(launcher.m_calls.first().request.program, c.url) << c.name;
    EXPECT_TRUE(launcher.m_calls.first().request.arguments.isEmpty()) << c.name;
  }
}

TEST(OpenInBrowser, ReportsABrowserThatCannotStart) {
  RecordingLauncher launcher;
  launcher.m_starts = false;
  // A launch reported as not started gives -1, the same as a refused address.
  EXPECT_EQ(OpenInBrowser("https://example.com/"), -1);
}
