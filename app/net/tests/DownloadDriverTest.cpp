/*
 * Exercises DownloadDriver end to end against a loopback HTTP server whose reply for each path the
 * tests set: whole, chunked, cut, ranged, stalled, dripping, raw or endless. Most tests run the
 * driver in auto mode through RunUntilClosed, which starts it with OnInitDialog and spins an event
 * loop until closeRequested. They then check the result text, the display fields, the failure
 * cause and reason, and whether the earlier file at the save path was replaced or left with
 * nothing beside it. Others start and stop the driver by hand with OnOK, install a stopped clock
 * or a fake disk probe, or run a child process under a file size limit. Every wait pumps the event
 * loop rather than sleeping, since the driver's progress, timers and close request all arrive as
 * events.
 */
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

#include <csignal>

#include <sys/resource.h>

#include "app/net/DiskSpace.h"
#include "app/net/DownloadDriver.h"
#include "app/net/FileDigest.h"
#include "common/platform/SteadyClock.h"
#include "tests/http/LoopbackHttpServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

// What the driver's progress signals said.
struct ProgressLog {
  // Each progressChanged appends its percent in order, so values.back() is the last percent shown.
  // ends counts progressEnded, which the tests expect exactly once per download. The lambdas
  // capture this with no context object, so the log must outlive any emission.
  explicit ProgressLog(DownloadDriver& driver) {
    QObject::connect(&driver, &DownloadDriver::progressChanged,
                     [this](int nPercent) { values.push_back(nPercent); });
    QObject::connect(&driver, &DownloadDriver::progressEnded, [this] { ++ends; });
  }
  std::vector<int> values;
  int ends = 0;
};

// Runs the driver the way the window does in auto mode, until it asks to close.
bool RunUntilClosed(DownloadDriver& driver, int timeoutMs = 20000) {
  QEventLoop loop;
  bool closed = false;
  // Connected before OnInitDialog, so that a driver closing at once, as when the URL or path is
  // rejected, is still caught; closed tells a close apart from the timeout.
  QObject::connect(&driver, &DownloadDriver::closeRequested, &loop, [&] {
    closed = true;
    loop.quit();
  });
  // The timeout quits the loop without setting closed, so a driver that never asks to close makes
  // this return false after timeoutMs, 20 s by default.
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  driver.OnInitDialog();
  loop.exec();
  return closed;
}

// Runs the event loop for ms milliseconds so that timers and queued events reach the driver; the
// polling loops below call it in 20 ms steps until a display field changes.
void Pump(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

class DownloadDriverTest : public IsolatedTest {
 protected:
  // With an empty proxy host a request takes the environment's proxy settings, so these variables
  // are cleared to keep every request going straight to the loopback server.
  void SetUp() override {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"}) {
      qunsetenv(name);
    }
    ASSERT_TRUE(m_server.Start());
  }
  LoopbackHttpServer m_server;
};

// One auto-mode run: startOffset goes into the request's m_nStartOffset, result is both the
// expected result and the expected status text, and written says whether the body from that offset
// must replace the earlier file.
struct AutoCase {
  const char* name;
  HttpReply reply;
  qint64 startOffset;
  const char* result;
  bool written;
};

// Keeps the announced length but has the server cut the reply after `after`; Cut(kBody, 1000) is
// expected to end as a Read Error with the earlier file kept.
HttpReply Cut(QByteArray body, qint64 after) {
  HttpReply reply{200, {}, body};
  reply.cutAfter = after;
  return reply;
}

// Sends the body as one chunk with no Content-Length: its size in hex (the 70,013 bytes of kBody
// give "1117d"), then the bytes, then the zero-size last chunk.
HttpReply WithoutLength(QByteArray body, qint64 cutAfter = -1) {
  HttpReply reply{200, {"Transfer-Encoding: chunked"}, {}};
  reply.sendContentLength = false;
  // A chunked body lets the client tell a clean end from a cut one.
  reply.body = QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n";
  // A cut drops the chunk's end or the last chunk, which the client must read as a cut body (Read
  // Error) rather than as an end; the clean case keeps the default -1.
  reply.cutAfter = cutAfter;
  return reply;
}

// The server answers the request's Range offset; with offset 13, the length of the "package body "
// head, the file must then hold kBody.mid(13).
HttpReply Ranged(QByteArray body) {
  HttpReply reply{200, {}, body};
  reply.honourRange = true;
  return reply;
}

// Bytes that differ from place to place, so that a piece appended twice or out of order shows.
QByteArray Pattern(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  // i*7 alone would repeat every 256 bytes; adding i/251 shifts each 251-byte stretch by one more.
  // For example, byte 250 is 214 and byte 251 is 222, a step of 8 instead of 7.
  for (qsizetype i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) % 256);
  return bytes;
}

// 13 text bytes plus 70,000 pattern bytes make 70,013, shown as 69 KB since kilobytes round up.
const QByteArray kBody = QByteArray("package body ") + Pattern(70000);

HttpReply Overstated(QByteArray body) {
  HttpReply reply{200, {}, body};
  // Announces 2^40 bytes but sends only 70,013, so the body ends short of its length and the
  // download is a Read Error, though every sent byte arrives.
  reply.announcedLength = qint64(1) << 40;
  return reply;
}

TEST_F(DownloadDriverTest, AutoModeEndsWithTheResultTextAndWritesOnlyOnSuccess) {
  const AutoCase cases[] = {
      {"whole body", {200, {}, kBody}, 0, "Success", true},
      {"no length, clean end", WithoutLength(kBody), 0, "Success", true},
      {"no length, cut short", WithoutLength(kBody, 500), 0, "Read Error", false},
      {"cut short", Cut(kBody, 1000), 0, "Read Error", false},
      {"range answered", Ranged(kBody), 13, "Success", true},
      {"range ignored", {200, {}, kBody}, 13, "Success ( not support range )", false},
      {"forbidden", {403, {}, "no"}, 0, "403 error : Forbidden", false},
      {"not found", {404, {}, "no"}, 0, "404 error : Not Found", false},
      {"proxy authentication", {407, {}, ""}, 0, "407 error : Proxy Authentication Required", false},
      {"server error", {503, {}, "busy"}, 0, "Download Error, status code : 503", false},
      {"length overstated", Overstated(kBody), 0, "Read Error", false},
  };
  for (const AutoCase& c : cases) {
    // Each case starts from the same save path holding "earlier file", so a failed or
    // ignored-range run must leave exactly those bytes.
    const QString path = m_env.Path("out/file.bin");
    ASSERT_TRUE(WriteTestFile(path, "earlier file"));
    m_server.SetReply("/file", c.reply);
    DownloadDriver driver;
    driver.SetUrl(m_server.Url("/file"));
    driver.SetSavePath(path);
    // A non-zero offset asks the server for the body from there on; only the ranged case is
    // expected to write kBody.mid(13).
    driver.RequestInfo().m_nStartOffset = c.startOffset;
    driver.SetAutoRun(true);

    ASSERT_TRUE(RunUntilClosed(driver)) << c.name;

    EXPECT_EQ(driver.Result(), QString(c.result)) << c.name;
    EXPECT_EQ(driver.Display().status, QString(c.result)) << c.name;
    EXPECT_EQ(driver.Display().caption, QString("Download")) << c.name;
    EXPECT_TRUE(driver.Display().saveEnabled) << c.name;
    // The MD5 stays empty because SetMd5Wanted is never called here.
    EXPECT_TRUE(driver.Display().md5.isEmpty()) << c.name;
    const QByteArray expected = c.written ? kBody.mid(c.startOffset) : QByteArray("earlier file");
    EXPECT_EQ(ReadTestFile(path), expected) << c.name;
    // Body holds what arrived even when a length check fails: in the overstated case all 70,013
    // bytes arrive and only the announced 2^40 is wrong, so that case is compared as well.
    if (c.written || c.reply.announcedLength >= 0) {
      EXPECT_EQ(driver.Body(), kBody.mid(c.startOffset)) << c.name;
    }
  }
}

TEST_F(DownloadDriverTest, ShowsHeadersTotalsAndDrivesTheProgressTargets) {
  m_server.SetReply("/file", {200, {}, kBody});
  DownloadDriver driver;
  ProgressLog progress(driver);
  driver.SetUrl(m_server.Url("/file"));
  driver.SetSavePath(m_env.Path("file.bin"));
  driver.SetAutoRun(true);
  ASSERT_TRUE(RunUntilClosed(driver));

  const DownloadDisplay& shown = driver.Display();
  // 70,013 bytes round up to 69 KB; downloaded adds the percent, which ends at 100 because the
  // length was announced.
  EXPECT_EQ(shown.total, QString("69 KB"));
  EXPECT_EQ(shown.downloaded, QString("69 KB (100%)"));
  EXPECT_TRUE(shown.speed.endsWith(" / S"));
  EXPECT_TRUE(shown.elapsed.endsWith(" Second"));
  EXPECT_EQ(shown.progress, 100);
  EXPECT_TRUE(shown.requestHeaders.contains("Referer: http://localhost/\r\n"));
  EXPECT_TRUE(shown.requestHeaders.contains("Accept: */*\r\n"));
  EXPECT_TRUE(shown.responseHeaders.startsWith("HTTP/1.1 200 OK\r\n"));
  EXPECT_EQ(progress.ends, 1);
  ASSERT_FALSE(progress.values.empty());
  EXPECT_EQ(progress.values.back(), 100);
}

TEST_F(DownloadDriverTest, WithoutALengthShowsUnknowAndNoPercent) {
  m_server.SetReply("/file", WithoutLength(kBody));
  DownloadDriver driver;
  ProgressLog progress(driver);
  driver.SetUrl(m_server.Url("/file"));
  driver.SetSavePath(m_env.Path("file.bin"));
  driver.SetAutoRun(true);
  ASSERT_TRUE(RunUntilClosed(driver));
  EXPECT_EQ(driver.Display().total, QString("Unknow"));
  EXPECT_EQ(driver.Display().downloaded, QString("69 KB"));
  // Without a length the statistics give a percent of -1, as in the unknown-length statistics
  // case, and no progressChanged is emitted at all.
  EXPECT_TRUE(progress.values.empty());
  EXPECT_EQ(progress.ends, 1);  // the slider goes to the end only then
}

TEST_F(DownloadDriverTest, ConnectionFailuresCloseWithAnEmptyResult) {
  HttpReply silent;
  silent.stallBeforeHeaders = true;
  m_server.SetReply("/silent", silent);
  // Started only to take a free loopback port and then stopped at once, so its URL is refused
  // (NotReachable); the silent path accepts the connection but never answers (TimedOut).
  LoopbackHttpServer stopped;
  ASSERT_TRUE(stopped.Start());
  const QString refused = stopped.Url("/x");
  stopped.Stop();
  const struct {
    QString url;
    DownloadCause cause;
  } cases[] = {{refused, DownloadCause::NotReachable}, {m_server.Url("/silent"), DownloadCause::TimedOut}};
  for (const auto& [url, cause] : cases) {
    const QString path = m_env.Path("out.bin");
    DownloadDriver driver;
    driver.SetUrl(url);
    driver.SetSavePath(path);
    // Far below the 30 s default, so the silent server is given up after half a second, well
    // inside RunUntilClosed's 20 s.
    driver.RequestInfo().m_nStallTimeout = 500;
    driver.SetAutoRun(true);
    ASSERT_TRUE(RunUntilClosed(driver)) << url.toStdString();
    // Both causes show the same status and leave the result empty; only LastFailure tells them
    // apart, and no file is created at the path.
    EXPECT_EQ(driver.Display().status, QString("Can't Connect to server"));
    EXPECT_EQ(driver.Display().caption, QString("Download"));
    EXPECT_TRUE(driver.Result().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(driver.LastFailure().cause, cause) << url.toStdString();
    EXPECT_EQ(driver.LastFailure().host, QString("127.0.0.1"));
  }
}

TEST_F(DownloadDriverTest, AStallInTheBodyEndsAsAReadError) {
  HttpReply stalls{200, {}, kBody};
  // The server sends the head and 100 body bytes, then nothing; after 500 ms without a byte the
  // transfer is aborted and ends as a Read Error, writing no file.
  stalls.stallAfter = 100;
  m_server.SetReply("/stalls", stalls);
  DownloadDriver driver;
  driver.SetUrl(m_server.Url("/stalls"));
  driver.SetSavePath(m_env.Path("out.bin"));
  driver.RequestInfo().m_nStallTimeout = 500;
  driver.SetAutoRun(true);
  ASSERT_TRUE(RunUntilClosed(driver));
  EXPECT_EQ(driver.Result(), QString("Read Error"));
  EXPECT_FALSE(QFile::exists(m_env.Path("out.bin")));
}

TEST_F(DownloadDriverTest, AutoModeClosesWithoutSendingWhenItCannotStart) {
  const struct {
    QString url;
    QString path;
    const char* result;
  } cases[] = {
      {"not a url", m_env.Path("a.bin"), "This url is not valid!"},
      {"", m_env.Path("a.bin"), "This url is not valid!"},
      {m_server.Url("/file"), "", "No output file"},
  };
  m_server.SetReply("/file", {200, {}, "x"});
  for (const auto& c : cases) {
    DownloadDriver driver;
    QStringList tips;
    QObject::connect(&driver, &DownloadDriver::urlRejected,
                     [&](const QString& title, const QString& text) { tips << title << text; });
    driver.SetUrl(c.url);
    driver.SetSavePath(c.path);
    driver.SetAutoRun(true);
    ASSERT_TRUE(RunUntilClosed(driver)) << c.result;
    EXPECT_EQ(driver.Result(), QString(c.result));
    // An empty save path closes with "No output file" and no tip; an invalid or empty URL also
    // emits urlRejected with the title "error".
    if (c.path.isEmpty()) {
      EXPECT_TRUE(tips.isEmpty());
    } else {
      EXPECT_EQ(tips, (QStringList{"error", "This url is not valid!"}));
    }
  }
  // None of the three runs may reach the server.
  EXPECT_TRUE(m_server.Requests().isEmpty());
}

TEST_F(DownloadDriverTest, StoppingOrClosingWhileRunningCancelsTheRequest) {
  HttpReply stalls{200, {}, kBody};
  stalls.stallAfter = 100;
  m_server.SetReply("/stalls", stalls);
  for (const bool closeWindow : {false, true}) {
    const QString path = m_env.Path("out.bin");
    DownloadDriver driver;
    driver.SetUrl(m_server.Url("/stalls"));
    driver.SetSavePath(path);
    driver.OnInitDialog();
    // The first OnOK starts the request and turns the caption to Stop; the second OnOK, or
    // OnDestroy when the window closes, cancels it.
    driver.OnOK();
    EXPECT_EQ(driver.Display().caption, QString("Stop"));
    EXPECT_EQ(driver.Display().status, QString("Connecting"));
    const int id = driver.TaskId();
    EXPECT_NE(driver.FindRequest(id), nullptr);
    QElapsedTimer clock;  // the answer's head arrives and the statistics start
    clock.start();
    while (driver.Display().status != "Reading" && clock.elapsed() < 10000) Pump(20);
    EXPECT_EQ(driver.Display().status, QString("Reading"));
    EXPECT_TRUE(driver.IsTimerRunning(DownloadDriver::kStatisticsTimerId));

    if (closeWindow) {
      driver.OnDestroy();
      EXPECT_FALSE(driver.IsTimerRunning(DownloadDriver::kStatisticsTimerId));
    } else {
      driver.OnOK();
    }
    EXPECT_EQ(driver.Display().status, QString("User Stoped"));
    EXPECT_EQ(driver.Display().caption, QString("Download"));
    // Cancelling removes the request from the driver at once, not when its worker finishes.
    EXPECT_EQ(driver.FindRequest(id), nullptr);
    // Gives any event already queued for the cancelled request time to arrive; none may turn User
    // Stoped into another status or enable saving.
    Pump(700);
    EXPECT_EQ(driver.Display().status, QString("User Stoped"));
    EXPECT_FALSE(driver.Display().saveEnabled);
    EXPECT_FALSE(QFile::exists(path));
  }
}

TEST_F(DownloadDriverTest, AWriteFailureDoesNotReadAsSuccess) {
  m_server.SetReply("/file", {200, {}, kBody});
  ASSERT_TRUE(QDir().mkpath(m_env.Path("taken")));
  DownloadDriver driver;
  driver.SetUrl(m_server.Url("/file"));
  driver.SetSavePath(m_env.Path("taken"));  // a folder: the body cannot replace it
  driver.SetAutoRun(true);
  ASSERT_TRUE(RunUntilClosed(driver));
  // A folder at the save path cannot be replaced by a file, so the run is a Write Error and the
  // folder stays as it was.
  EXPECT_EQ(driver.Result(), QString("Write Error"));
  EXPECT_TRUE(QFileInfo(m_env.Path("taken")).isDir());
}

TEST_F(DownloadDriverTest, ManualModeNeverWritesOrClosesByItself) {
  m_server.SetReply("/file", {200, {}, kBody});
  DownloadDriver driver;
  bool closed = false;
  QObject::connect(&driver, &DownloadDriver::closeRequested, [&] { closed = true; });
  driver.SetUrl(m_server.Url("/file"));
  driver.SetSavePath(m_env.Path("file.bin"));
  driver.OnInitDialog();
  Pump(300);
  // Without SetAutoRun the auto-start timer never runs, and nothing is requested until OnOK.
  EXPECT_FALSE(driver.IsTimerRunning(DownloadDriver::kAutoStartTimerId));
  EXPECT_TRUE(m_server.Requests().isEmpty());
  driver.OnOK();
  QElapsedTimer clock;
  clock.start();
  while (driver.Display().caption == "Stop" && clock.elapsed() < 20000) Pump(20);
  Pump(100);
  EXPECT_EQ(driver.Display().status, QString("Success"));
  // In manual mode the result stays empty, nothing is written to the save path and the window is
  // not closed, though the status reads Success.
  EXPECT_TRUE(driver.Result().isEmpty());
  EXPECT_FALSE(closed);
  EXPECT_FALSE(QFile::exists(m_env.Path("file.bin")));
  EXPECT_EQ(driver.Display().md5, ComputeMd5Hex(kBody.constData(), kBody.size()));
  // The body kept in the driver can still be saved by hand, byte for byte.
  EXPECT_TRUE(driver.SaveBody(m_env.Path("saved.bin")));
  EXPECT_EQ(ReadTestFile(m_env.Path("saved.bin")), kBody);
}

TEST_F(DownloadDriverTest, AutoModeShowsTheMd5WhenAskedFor) {
  m_server.SetReply("/file", {200, {}, kBody});
  m_server.SetReply("/gone", {404, {}, "missing"});
  const struct {
    const char* target;
    QByteArray body;
    const char* result;
    bool written;
  } cases[] = {
      {"/file", kBody, "Success", true},
      {"/gone", "missing", "404 error : Not Found", false},
  };
  for (const auto& c : cases) {
    const QString path = m_env.Path("out.bin");
    // Removed first, so that the failing case must not create the file at all.
    QFile::remove(path);
    DownloadDriver driver;
    driver.SetUrl(m_server.Url(c.target));
    driver.SetSavePath(path);
    driver.SetAutoRun(true);
    driver.SetMd5Wanted(true);
    ASSERT_TRUE(RunUntilClosed(driver)) << c.target;
    EXPECT_EQ(driver.Result(), QString(c.result));
    // The MD5 is of whatever body arrived, so the 404 case shows the MD5 of "missing".
    EXPECT_EQ(driver.Display().md5, ComputeMd5Hex(c.body.constData(), c.body.size())) << c.target;
    EXPECT_EQ(QFile::exists(path), c.written) << c.target;
    if (c.written) {
      EXPECT_EQ(ReadTestFile(path), c.body);
    }
  }
}

HttpReply Raw(QByteArray bytes, int dripEveryMs = 0) {
  HttpReply reply;
  // The raw bytes go out as they are, with no status line or headers added, dripped every
  // dripEveryMs milliseconds when that is non-zero.
  reply.raw = std::move(bytes);
  reply.dripEveryMs = dripEveryMs;
  return reply;
}

HttpReply Dripping(QByteArray body) {
  HttpReply reply{200, {}, body};
  reply.dripEveryMs = 10;
  return reply;
}

HttpReply Endless() {
  HttpReply reply{200, {}, QByteArray(65536, 'e')};
  reply.sendContentLength = false;
  // No length and no end, so only the body limit set with SetMaxBodySize can stop it, as TooLarge.
  reply.endless = true;
  return reply;
}

QStringList FolderEntries(const QString& folder) {
  // Hidden and system entries are listed too, so a temporary file left beside the target would
  // show.
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Each fault ends the download with the result text it always had, says why, and leaves the
// earlier file as it was with nothing beside it.
TEST_F(DownloadDriverTest, HostileServersFailWithAReasonAndLeaveTheEarlierFile) {
  LoopbackHttpServer gone;
  ASSERT_TRUE(gone.Start());
  const QByteArray unreachable = gone.Url("/x").toUtf8();
  gone.Stop();
  // The reply carries its own Content-Length of 5 beside the listed 7; the case expects two
  // different lengths to be refused as NoAnswer, naming both values.
  m_server.SetReply("/two-lengths", {200, {"Content-Length: 7"}, "12345"});
  // The same length given twice is accepted, and "12345" replaces the earlier file.
  m_server.SetReply("/same-length-twice", {200, {"Content-Length: 5"}, "12345"});
  m_server.SetReply("/loop", {302, {"Location: /loop"}, ""});
  // hop0 through hop11 each redirect to the next, twelve redirects in all, more than the default
  // limit of 10.
  for (int hop = 0; hop < 12; ++hop) {
    m_server.SetReply("/hop" + QByteArray::number(hop),
                      {302, {"Location: /hop" + QByteArray::number(hop + 1)}, ""});
  }
  // A redirect to a file URL is refused and not followed; the 302 status stays in the result.
  m_server.SetReply("/file-scheme", {302, {"Location: file:///etc/passwd"}, ""});
  // The redirect target is a stopped server, so following it fails as NotReachable with an empty
  // result.
  m_server.SetReply("/unreachable", {302, {"Location: " + unreachable}, "moved"});
  m_server.SetReply("/http09", Raw("just some bytes\r\n"));
  m_server.SetReply("/garbage", Raw("HTTP/1.1 two hundred\r\nContent-Length: 1\r\n\r\nx"));
  // 400 bytes at 10 ms each take about 4 s, and a 300 ms window sees some 30 bytes, far below
  // 1024. The head has already arrived, so the case expects httpStatus 200 and a Read Error.
  m_server.SetReply("/drip-body", Dripping(QByteArray(400, 'd')));
  // A head of some 500 bytes at 10 ms each: far longer than the window.
  m_server.SetReply(
      "/drip-head",
      Raw("HTTP/1.1 200 OK\r\nX-Pad: " + QByteArray(480, 'p') + "\r\nContent-Length: 1\r\n\r\nx", 10));
  m_server.SetReply("/endless", Endless());
  m_server.SetReply("/unavailable", {503, {}, "busy"});
  using C = DownloadCause;
  const struct {
    const char* target;
    const char* status;  // the status text; the result is the same unless it stays empty
    bool emptyResult;
    const char* reason;
    DownloadCause cause;  // and the class of the failure that a person is told
    int httpStatus;
  } cases[] = {
      {"/two-lengths", "Can't Connect to server", true, "two different Content-Length headers (5 and 7)",
       C::NoAnswer, 0},
      {"/same-length-twice", "Success", false, "", C::None, 0},
      {"/loop", "Download Error, status code : 302", false, "(a loop)", C::RedirectRefused, 302},
      {"/hop0", "Download Error, status code : 302", false, "redirect refused: more than 10 redirects",
       C::RedirectRefused, 302},
      {"/file-scheme", "Download Error, status code : 302", false,
       "only http and https addresses are followed", C::RedirectRefused, 302},
      {"/unreachable", "Can't Connect to server", true, "", C::NotReachable, 0},
      {"/http09", "Can't Connect to server", true, "not HTTP/1.x", C::NoAnswer, 0},
      {"/garbage", "Can't Connect to server", true, "not HTTP/1.x", C::NoAnswer, 0},
      {"/drip-body", "Read Error", false, "fewer than 1024 bytes arrived within 300 ms", C::TimedOut, 200},
      {"/drip-head", "Can't Connect to server", true, "fewer than 1024 bytes arrived within 300 ms",
       C::TimedOut, 0},
      {"/endless", "Read Error", false, "the body is larger than the limit of 1048576 bytes", C::TooLarge,
       200},
      {"/unavailable", "Download Error, status code : 503", false, "", C::HttpStatus, 503},
  };
  for (const auto& c : cases) {
    const QString path = m_env.Path("out/file.bin");
    ASSERT_TRUE(WriteTestFile(path, "earlier file"));
    DownloadDriver driver;
    driver.SetUrl(m_server.Url(c.target));
    driver.SetSavePath(path);
    // One mebibyte, 1,048,576 bytes, for every case; only the endless reply reaches it.
    driver.SetMaxBodySize(1 << 20);
    // With 300 ms windows the two dripping replies fail within a second instead of after the 30 s
    // default.
    driver.RequestInfo().m_nMinSpeedWindow = 300;
    driver.SetAutoRun(true);
    ASSERT_TRUE(RunUntilClosed(driver)) << c.target;

    EXPECT_EQ(driver.Display().status, QString(c.status)) << c.target;
    EXPECT_EQ(driver.LastFailure().cause, c.cause) << c.target;
    if (c.cause != C::None) {
      EXPECT_EQ(driver.LastFailure().httpStatus, c.httpStatus) << c.target;
      EXPECT_EQ(driver.LastFailure().host, QString("127.0.0.1")) << c.target;
    }
    // Failures before a usable answer (no head, not HTTP/1.x, unreachable) leave the result empty
    // while the status reads Can't Connect to server.
    EXPECT_EQ(driver.Result(), c.emptyResult ? QString() : QString(c.status)) << c.target;
    // An empty reason matches any text, so those cases check only the status and the cause.
    EXPECT_TRUE(driver.FailureReason().contains(c.reason))
        << c.target << ": " << driver.FailureReason().toStdString();
    if (QByteArray(c.status) != "Success") {
      EXPECT_EQ(ReadTestFile(path), QByteArray("earlier file")) << c.target;
    } else {
      EXPECT_EQ(ReadTestFile(path), QByteArray("12345")) << c.target;
    }
    // Whatever the outcome, the folder must hold only the target file.
    EXPECT_EQ(FolderEntries(m_env.Path("out")), QStringList{"file.bin"}) << c.target;
  }
}

// A clock that stands still: the whole download takes no time at all.
class StoppedClock : public platform::Clock {
 public:
  // Every read of the clock returns the same instant, so the download's elapsed time is zero.
  qint64 SteadyMs() override { return 5000000; }
};

TEST_F(DownloadDriverTest, StatisticsReadTheProgramClockAndCountNoTimeAsAHundredMs) {
  m_server.SetReply("/file", {200, {}, kBody});
  StoppedClock clock;
  platform::SetClockForTesting(&clock);
  DownloadDriver driver;
  driver.SetUrl(m_server.Url("/file"));
  driver.SetSavePath(m_env.Path("file.bin"));
  driver.SetAutoRun(true);
  const bool closed = RunUntilClosed(driver);
  // Restored before the ASSERT, so that a failing run does not leave the fixed clock in place for
  // later tests.
  platform::SetClockForTesting(nullptr);
  ASSERT_TRUE(closed);
  EXPECT_EQ(driver.Result(), QString("Success"));
  EXPECT_EQ(driver.Display().elapsed, QString("0 Second"));
  // 70,013 bytes in 100 ms: 700,130 bytes a second, 684 KB rounded up.
  EXPECT_EQ(driver.Display().speed, QString("684 KB / S"));
}

// Downloads ARGS[0] to ARGS[1] with a file size limit below the body's size; exits 0 when the
// download reads "Write Error" and says why.
TARVIK_TEST_CHILD(DownloadBeyondFileSizeLimit) {
  ::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing us
  // 4096 bytes, well under the 70,013-byte body, so writing the body must fail.
  const rlimit limit{4096, 4096};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  DownloadDriver driver;
  driver.SetUrl(args.value(0));
  driver.SetSavePath(args.value(1));
  driver.SetAutoRun(true);
  // Returns 2 when the driver never asked to close, 1 for a wrong result or reason, and 0 for the
  // expected Write Error.
  if (!RunUntilClosed(driver)) return 2;
  return driver.Result() == "Write Error" && driver.FailureReason().startsWith("cannot write") ? 0 : 1;
}

TEST_F(DownloadDriverTest, ABodyThatCannotBeWrittenIsAWriteErrorAndKeepsTheEarlierFile) {
  m_server.SetReply("/file", {200, {}, kBody});
  const QString path = m_env.Path("out/package.zip");
  const QByteArray earlier(3000, 'e');
  ASSERT_TRUE(WriteTestFile(path, earlier));
  // Run in a child process, so the file size limit and the ignored SIGXFSZ apply only there; the
  // 3000-byte earlier file must survive unchanged.
  EXPECT_EQ(RunChild("DownloadBeyondFileSizeLimit", {m_server.Url("/file"), path}), 0);
  EXPECT_EQ(ReadTestFile(path), earlier);
  EXPECT_EQ(FolderEntries(m_env.Path("out")), QStringList{"package.zip"});
}

TEST_F(DownloadDriverTest, TheBodyIsReadBackFromItsFileAndSavedAsACopy) {
  m_server.SetReply("/file", {200, {}, kBody});
  const QString path = m_env.Path("out/file.bin");
  ASSERT_TRUE(QDir().mkpath(m_env.Path("out")));
  DownloadDriver driver;
  driver.SetUrl(m_server.Url("/file"));
  driver.SetSavePath(path);
  driver.SetAutoRun(true);
  driver.SetMd5Wanted(true);
  ASSERT_TRUE(RunUntilClosed(driver));
  ASSERT_EQ(driver.Result(), QString("Success"));
  EXPECT_EQ(driver.Body(), kBody);
  EXPECT_EQ(driver.Display().md5, ComputeMd5Hex(kBody.constData(), kBody.size()));
  EXPECT_TRUE(driver.FailureReason().isEmpty());
  ASSERT_TRUE(WriteTestFile(m_env.Path("out/copy.bin"), "older"));
  // The copy is made read-only first; SaveBody must still replace it, and the new file must be
  // writable again.
  ASSERT_TRUE(QFile::setPermissions(m_env.Path("out/copy.bin"), QFile::ReadOwner));
  EXPECT_TRUE(driver.SaveBody(m_env.Path("out/copy.bin")));
  EXPECT_EQ(ReadTestFile(m_env.Path("out/copy.bin")), kBody);
  EXPECT_TRUE(QFileInfo(m_env.Path("out/copy.bin")).isWritable());
  EXPECT_EQ(FolderEntries(m_env.Path("out")), (QStringList{"copy.bin", "file.bin"}));
}

}  // namespace

namespace {

// A file system of 1 TiB on which the test decides what is free.
qint64 g_nFreeBytes = 0;
QString g_strAskedFolder;
// Records which folder was asked about and reports a 1 TiB disk with g_nFreeBytes free.
std::optional<DiskSpace> FakeDisk(const QString& folder) {
  g_strAskedFolder = folder;
  return DiskSpace{g_nFreeBytes, qint64(1) << 40};
}

}  // namespace

TEST(DiskMargin, IsAQuarterGibibyteOrFivePercentOfASmallDisk) {
  // The margin is the smaller of 256 MiB and a twentieth of the disk. For 1 TiB and 10 GiB, 256
  // MiB wins (a twentieth of 10 GiB is 512 MiB); for 1 GiB it is a twentieth, 53,687,091 bytes; an
  // empty disk needs none.
  EXPECT_EQ(DiskMargin(qint64(1) << 40), qint64(256) << 20);
  EXPECT_EQ(DiskMargin(qint64(10) << 30), qint64(256) << 20);
  EXPECT_EQ(DiskMargin(qint64(1) << 30), (qint64(1) << 30) / 20);
  EXPECT_EQ(DiskMargin(0), 0);
}

TEST_F(DownloadDriverTest, ABodyThatWouldFillTheDiskStopsAsAWriteErrorAndKeepsTheEarlierFile) {
  SetDiskSpaceProbeForTesting(&FakeDisk);
  // Room for half a megabyte above the margin.
  g_nFreeBytes = (qint64(256) << 20) + (qint64(512) << 10);
  // 8 MiB would leave far less than the 256 MiB margin free, so that download stops as a Write
  // Error; 100 KiB fits in the 512 KiB above the margin.
  m_server.SetReply("/large", {200, {}, QByteArray(8 << 20, 'l')});
  m_server.SetReply("/small", {200, {}, QByteArray(100 << 10, 's')});
  const struct {
    const char* target;
    const char* result;
  } cases[] = {{"/large", "Write Error"}, {"/small", "Success"}};
  for (const auto& c : cases) {
    const QString path = m_env.Path("out/package.zip");
    ASSERT_TRUE(WriteTestFile(path, "earlier file"));
    DownloadDriver driver;
    driver.SetUrl(m_server.Url(c.target));
    driver.SetSavePath(path);
    driver.SetKeepDiskMargin(true);
    driver.SetAutoRun(true);
    ASSERT_TRUE(RunUntilClosed(driver)) << c.target;
    EXPECT_EQ(driver.Result(), QString(c.result)) << c.target;
    // The probe is asked about the folder of the save path, not about the file itself.
    EXPECT_EQ(g_strAskedFolder, m_env.Path("out")) << c.target;
    if (QByteArray(c.result) == "Success") {
      EXPECT_EQ(ReadTestFile(path).size(), 100 << 10);
    } else {
      EXPECT_TRUE(driver.FailureReason().contains("less than 256 MiB left"))
          << driver.FailureReason().toStdString();
      EXPECT_EQ(ReadTestFile(path), QByteArray("earlier file"));
    }
    EXPECT_EQ(FolderEntries(m_env.Path("out")), QStringList{"package.zip"}) << c.target;
  }
  // Puts the real probe back for later tests.
  SetDiskSpaceProbeForTesting(nullptr);
}
