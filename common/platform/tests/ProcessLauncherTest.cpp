/*
 * Tests ProcessLauncher, which CurrentLauncher returns, for starting programs and for opening
 * documents and web addresses. Start takes a LaunchRequest. With wait set, Start returns the
 * child's exit code. With callerReaps set, the caller must reap the child. Otherwise the child is
 * reaped without the caller's help. Open runs executable files and passes other files to xdg-open.
 * It passes http and https addresses to the program named in BROWSER, or to xdg-open, and refuses
 * every other scheme. The fixture saves PATH, BROWSER and the current folder and restores them in
 * its destructor. This lets tests put recorder scripts first on PATH and record exactly what a
 * program received.
 */
#include "common/platform/ProcessLauncher.h"

#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include "common/platform/ChildEndWatch.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

#include <csignal>

namespace platform {
namespace {

// Writes its arguments after the first, one per line, into the file ARGS[0], and the
// current folder after them.
TARVIK_TEST_CHILD(RecordArguments) {
  // Runs inside the test binary as a child, so the arguments it records come straight from the
  // launcher, with no shell in between.
  QFile file(args.value(0));
  if (!file.open(QIODevice::WriteOnly)) {
    return 1;
  }
  for (const QString& argument : args.mid(1)) {
    file.write(argument.toUtf8() + "\n");
  }
  file.write("cwd=" + QDir::currentPath().toUtf8() + "\n");
  return 0;
}

// A shell script that records its arguments, one per line, into RECORD.
QByteArray RecorderScript(const QString& record) {
  // printf '%s\n' writes each argument on a line of its own, even an empty one. The record path is
  // placed inside single quotes in the script text.
  return "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.toUtf8() + "'\n";
}

bool WriteScript(const QString& path, const QByteArray& text) {
  // setPermissions replaces all permission bits, so the script ends up readable, writable and
  // executable by its owner only.
  return WriteTestFile(path, text) &&
         QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class ProcessLauncherTest : public IsolatedTest {
 protected:
  ProcessLauncherTest()
      : m_savedPath(qgetenv("PATH")), m_savedBrowser(qgetenv("BROWSER")), m_savedFolder(QDir::currentPath()) {
    // Each test starts with BROWSER unset, so xdg-open is chosen unless a test sets the variable.
    qunsetenv("BROWSER");
  }
  ~ProcessLauncherTest() override {
    QDir::setCurrent(m_savedFolder);
    qputenv("PATH", m_savedPath);
    // qgetenv returns a null array for an unset variable, which is how an unset variable is told
    // apart from one set to empty.
    if (m_savedBrowser.isNull()) {
      qunsetenv("BROWSER");
    } else {
      qputenv("BROWSER", m_savedBrowser);
    }
  }
  // Puts a fake xdg-open first on PATH; it records what it was given.
  void FakeXdgOpen() {
    ASSERT_TRUE(WriteScript(m_env.Path("bin/xdg-open"), RecorderScript(Record())));
    // The bin folder is put before the saved PATH, so the fake xdg-open is found before any real
    // one.
    qputenv("PATH", QFile::encodeName(m_env.Path("bin")) + ":" + m_savedPath);
  }
  QString Record() const { return m_env.Path("record.txt"); }
  QStringList Recorded() const {
    // SkipEmptyParts drops empty lines, so empty arguments disappear here.
    // ProgramWithoutSlashIsSearchedInPath reads the raw file for that reason.
    return QString::fromUtf8(ReadTestFile(Record())).split('\n', Qt::SkipEmptyParts);
  }

  // Bound to the launcher that is current when the fixture is built.
  ProcessLauncher& m_launcher = CurrentLauncher();

 private:
  QByteArray m_savedPath;
  QByteArray m_savedBrowser;
  QString m_savedFolder;
};

// With wait set, Start returns only after the child has ended, with exitCode filled in.
LaunchRequest Waited(const QString& program, const QStringList& arguments = {}) {
  LaunchRequest request;
  request.program = program;
  request.arguments = arguments;
  request.wait = true;
  return request;
}

TEST_F(ProcessLauncherTest, WaitedChildGivesItsExitCode) {
  const struct {
    const char* script;
    int exitCode;
  } rows[] = {
      {"exit 0", 0},
      {"exit 7", 7},
      {"exit 255", 255},
      {"kill -KILL $$", 128 + SIGKILL},
      {"kill -TERM $$", 128 + SIGTERM},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.script);
    const LaunchResult result = m_launcher.Start(Waited("/bin/sh", {"-c", row.script}));
    ASSERT_TRUE(result.started) << result.message.toStdString();
    EXPECT_GT(result.pid, 0);
    EXPECT_EQ(result.exitCode, row.exitCode);
  }
}

// Blanks, quotes, semicolons, $, *, backticks and non-ASCII text must arrive unchanged, which only
// happens if no shell parses them. The working folder name contains a blank.
TEST_F(ProcessLauncherTest, ArgumentsArriveVerbatimAndTheWorkingFolderApplies) {
  const QStringList arguments = {
      "with blank", "\"quoted\"", "it's",        "a; rm -rf /", "$HOME",
      "*",          "`id`",       "back\\slash", "-x",          QString::fromUtf16(u"\u4e2d\u00e9")};
  QDir().mkpath(m_env.Path("work folder"));
  // The test binary starts itself. The child flag and entry name come first, then the record file,
  // then the arguments under test.
  LaunchRequest request = Waited(QCoreApplication::applicationFilePath(),
                                 QStringList{"--tarvik-child", "RecordArguments", Record()} + arguments);
  request.workingFolder = m_env.Path("work folder");
  const LaunchResult result = m_launcher.Start(request);
  ASSERT_TRUE(result.started) << result.message.toStdString();
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(Recorded(), arguments + QStringList{"cwd=" + m_env.Path("work folder")});
}

TEST_F(ProcessLauncherTest, ProgramWithoutSlashIsSearchedInPath) {
  ASSERT_TRUE(WriteScript(m_env.Path("bin/tarvik-recorder"), RecorderScript(Record())));
  qputenv("PATH", QFile::encodeName(m_env.Path("bin")) + ":/usr/bin:/bin");
  // The empty second argument must survive, so the record holds "one\n\n".
  const LaunchResult result = m_launcher.Start(Waited("tarvik-recorder", {"one", ""}));
  ASSERT_TRUE(result.started) << result.message.toStdString();
  EXPECT_EQ(ReadTestFile(Record()), "one\n\n");
}

// Every case fails before any child runs: started is false, pid is 0, and the message names the
// program or folder at fault.
TEST_F(ProcessLauncherTest, ProgramsThatCannotStartFailAtOnce) {
  ASSERT_TRUE(WriteTestFile(m_env.Path("plain.txt"), "text"));
  ASSERT_TRUE(WriteScript(m_env.Path("no-interpreter"), "echo hello\n"));
  QDir().mkpath(m_env.Path("folder"));
  const struct {
    const char* what;
    QString program;
    QString workingFolder;
    QString errorNames;
  } rows[] = {
      {"missing file", m_env.Path("missing/prog"), "", m_env.Path("missing/prog")},
      {"not in PATH", "tarvik-no-such-program", "", "tarvik-no-such-program"},
      {"not executable", m_env.Path("plain.txt"), "", m_env.Path("plain.txt")},
      {"a folder", m_env.Path("folder"), "", m_env.Path("folder")},
      {"script without #! is not run by a shell", m_env.Path("no-interpreter"), "", "no-interpreter"},
      {"missing working folder", "/bin/true", m_env.Path("gone"), m_env.Path("gone")},
      {"empty program", "", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    LaunchRequest request = Waited(row.program);
    request.workingFolder = row.workingFolder;
    const LaunchResult result = m_launcher.Start(request);
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.pid, 0);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_TRUE(result.message.contains(row.errorNames)) << result.message.toStdString();
  }
}

// The state letter of PID in /proc, or 0 when the process is gone.
char ProcessState(qint64 pid) {
  // The command name in parentheses can contain blanks or ')', so the state is read two characters
  // after the last ')'. For example, "123 (sh) S 1 ..." gives 'S'. A missing file gives no ')' and
  // so 0.
  const QByteArray stat = ReadTestFile(QStringLiteral("/proc/%1/stat").arg(pid));
  const qsizetype end = stat.lastIndexOf(')');
  return end < 0 || end + 2 >= stat.size() ? 0 : stat.at(end + 2);
}

TEST_F(ProcessLauncherTest, ACallerReapedChildIsWatchedUntilItEndsThenReapedWithItsExitCode) {
  LaunchRequest request;
  request.program = "/bin/sh";
  // The child waits until its standard input closes, so the watch is seen quiet first.
  request.arguments = {"-c", "read line; exit 5"};
  request.callerReaps = true;
  // For the duration of Start, the test's standard input is replaced by the read end of the pipe,
  // so the child inherits it. The original input is restored right after.
  int feed[2];
  ASSERT_EQ(::pipe(feed), 0);
  const int savedInput = ::dup(0);
  ::dup2(feed[0], 0);
  const LaunchResult result = m_launcher.Start(request);
  ::dup2(savedInput, 0);
  ::close(savedInput);
  ::close(feed[0]);
  // The read end has been closed in the parent, so closing the write end later gives the child end
  // of input.
  ASSERT_TRUE(result.started) << result.message.toStdString();

  // The watch gives a descriptor that becomes readable when the child ends, and it does not reap
  // the child itself.
  const ChildEndWatch watch(result.pid);
  ASSERT_TRUE(watch.IsValid());
  pollfd ended{watch.Descriptor(), POLLIN, 0};
  // A timeout of 0 makes poll return 0 while the child is still reading.
  EXPECT_EQ(::poll(&ended, 1, 0), 0) << "readable while the child still runs";
  ::close(feed[1]);
  // Closing the write end lets "read" return, and the shell exits with 5.
  EXPECT_EQ(::poll(&ended, 1, 20000), 1) << "not readable once the child has ended";
  // The child is reaped here and only here, so its exit code is still available.
  EXPECT_EQ(WaitForChild(result.pid), 5);
  EXPECT_EQ(ProcessState(result.pid), 0) << "left as a zombie";
  // A second wait on the same child returns -1.
  EXPECT_EQ(WaitForChild(result.pid), -1) << "reaped twice";
}

TEST_F(ProcessLauncherTest, ChildThatIsNotWaitedForIsReaped) {
  LaunchRequest request;
  request.program = "/bin/true";
  const LaunchResult result = m_launcher.Start(request);
  ASSERT_TRUE(result.started);
  // A child that is not waited for reports an exitCode of -1.
  EXPECT_EQ(result.exitCode, -1);
  // Reaped, the child leaves the process table; a zombie would stay there as "Z".
  for (int i = 0; i < 3000 && ProcessState(result.pid) != 0; ++i) {
    // At most 3000 rounds of 10 ms, that is 30 s, for the background reaping to happen.
    QThread::msleep(10);
  }
  EXPECT_EQ(ProcessState(result.pid), 0) << "state " << ProcessState(result.pid);
}

TEST_F(ProcessLauncherTest, OpenHandsDocumentsAndLinksToXdgOpen) {
  FakeXdgOpen();
  ASSERT_TRUE(WriteTestFile(m_env.Path("docs/-read me.html"), "<html/>"));
  QDir::setCurrent(m_env.Path("docs"));
  // The relative name is resolved against the current folder. xdg-open receives only that absolute
  // path, which starts with '/', so the leading '-' cannot be read as an option. The extra
  // argument is dropped.
  const LaunchResult document = m_launcher.Open(Waited("-read me.html", {"ignored argument"}));
  ASSERT_TRUE(document.started) << document.message.toStdString();
  EXPECT_EQ(Recorded(), QStringList{m_env.Path("docs/-read me.html")});

  // The address reaches xdg-open as a single argument, with its '&' and ';' kept.
  const LaunchResult link = m_launcher.Open(Waited("https://example.invalid/a?b=1&c=2;x"));
  ASSERT_TRUE(link.started) << link.message.toStdString();
  EXPECT_EQ(Recorded(), QStringList{"https://example.invalid/a?b=1&c=2;x"});
}

TEST_F(ProcessLauncherTest, OpenGivesWebAddressesToTheBrowserVariableOrTheDesktopOpener) {
  FakeXdgOpen();
  const QString browserRecord = m_env.Path("browser.txt");
  ASSERT_TRUE(WriteScript(m_env.Path("browser"), RecorderScript(browserRecord)));
  const QByteArray browser = QFile::encodeName(m_env.Path("browser"));
  const struct {
    const char* name;
    const char* url;
    QByteArray browserVariable;  // empty: unset
    bool toBrowser;              // else to xdg-open
  } cases[] = {
      {"no BROWSER", "http://example.invalid/", {}, false},
      {"first of a BROWSER list", "https://example.invalid/x y;z", browser + ":firefox", true},
      {"scheme in capitals", "HTTPS://Example.invalid/update", browser, true},
  };
  for (const auto& c : cases) {
    // Both records are removed before each case, so a file left by an earlier case cannot satisfy
    // the checks.
    QFile::remove(Record());
    QFile::remove(browserRecord);
    if (c.browserVariable.isEmpty()) {
      qunsetenv("BROWSER");
    } else {
      qputenv("BROWSER", c.browserVariable);
    }
    const LaunchResult opened = m_launcher.Open(Waited(c.url, {"ignored argument"}));
    ASSERT_TRUE(opened.started) << c.name << ": " << opened.message.toStdString();
    EXPECT_EQ(ReadTestFile(c.toBrowser ? browserRecord : Record()), QByteArray(c.url) + "\n") << c.name;
    EXPECT_FALSE(QFileInfo::exists(c.toBrowser ? Record() : browserRecord)) << c.name;
  }
}

TEST_F(ProcessLauncherTest, OpenRefusesAddressesThatAreNoWebPages) {
  FakeXdgOpen();
  ASSERT_TRUE(WriteScript(m_env.Path("browser"), RecorderScript(m_env.Path("browser.txt"))));
  qputenv("BROWSER", QFile::encodeName(m_env.Path("browser")));
  for (const char* address : {"mailto:someone@example.invalid", "file:///etc/passwd",
                              "smb://server/share/setup", "javascript:alert(1)", "http:///etc/passwd"}) {
    const LaunchResult refused = m_launcher.Open(Waited(address));
    EXPECT_FALSE(refused.started) << address;
    EXPECT_TRUE(refused.message.contains(address)) << refused.message.toStdString();
    EXPECT_TRUE(refused.message.contains("only http and https")) << refused.message.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(Record())) << "xdg-open was not involved";
  EXPECT_FALSE(QFileInfo::exists(m_env.Path("browser.txt"))) << "the browser was not involved";
}

TEST_F(ProcessLauncherTest, OpenRunsExecutableFilesAndReportsMissingOnes) {
  FakeXdgOpen();
  ASSERT_TRUE(WriteScript(m_env.Path("tool"), RecorderScript(m_env.Path("tool.txt"))));
  // The file is executable, so it runs itself with its argument instead of being passed to
  // xdg-open.
  const LaunchResult run = m_launcher.Open(Waited(m_env.Path("tool"), {"a b"}));
  ASSERT_TRUE(run.started) << run.message.toStdString();
  EXPECT_EQ(ReadTestFile(m_env.Path("tool.txt")), "a b\n");
  EXPECT_FALSE(QFileInfo::exists(Record())) << "xdg-open was not involved";

  const LaunchResult missing = m_launcher.Open(Waited(m_env.Path("missing.html")));
  EXPECT_FALSE(missing.started);
  EXPECT_TRUE(missing.message.contains(m_env.Path("missing.html")));
  EXPECT_FALSE(QFileInfo::exists(Record()));
}

// Records the program of every request and returns a default LaunchResult. Open is routed through
// Start so both kinds of call are recorded.
class RecordingLauncher : public ProcessLauncher {
 public:
  LaunchResult Start(const LaunchRequest& request) override {
    m_started << request.program;
    return {};
  }
  LaunchResult Open(const LaunchRequest& request) override { return Start(request); }
  QStringList m_started;
};

TEST(ProcessLauncherSeam, TestLauncherReplacesTheRealOneUntilReset) {
  ProcessLauncher* real = &CurrentLauncher();
  RecordingLauncher fake;
  SetLauncherForTesting(&fake);
  CurrentLauncher().Start(Waited("/bin/false"));
  EXPECT_EQ(&CurrentLauncher(), &fake);
  // Passing nullptr makes CurrentLauncher return the real launcher again.
  SetLauncherForTesting(nullptr);
  EXPECT_EQ(&CurrentLauncher(), real);
  EXPECT_EQ(fake.m_started, QStringList{"/bin/false"});
}

}  // namespace
}  // namespace platform
