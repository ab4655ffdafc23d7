/*
 * Exercises FCHttpRequestManager against a LoopbackHttpServer whose replies each test scripts per
 * path, including stalls, drips, endless bodies, proxy and redirect answers. RecordingManager
 * overrides the two callbacks and logs every send and finish event with its values and thread.
 * WaitForFinish pumps the Qt event loop until a finish for a task id appears. Events reach the
 * recorder on the test thread while it pumps events, so a test that never processes events sees
 * none. Each test then checks the recorded status, length, body and read flag, the failure reason,
 * and the headers the server saw.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "app/net/FCHttpRequestManager.h"
#include "tests/http/LoopbackHttpServer.h"
#include "tests/support/QtPrinters.h"

namespace {

// Records the kit's events and the thread they arrive on.
class RecordingManager : public FCHttpRequestManager {
 public:
  // One callback's snapshot: for 's' entries readOk is false and body empty, and for 'f' entries
  // both header strings are empty.
  struct Seen {
    char kind;  // 's' send, 'f' finish
    int id;
    int status;
    qint64 length;
    qint64 received;
    bool readOk;
    QByteArray body;
    QString requestHeaders;
    QString responseHeaders;
    QThread* thread;
  };
  // Kept in arrival order, so comparing two entries' indexes tells which event came first.
  std::vector<Seen> events;
  // Filled at every finish, keyed by task id.
  std::map<int, QString> reasons;  // GetFailureReason() at the finish
  // When set, it is called with the request right after each send event is recorded.
  std::function<void(FCHttpRequest&)> onSend;

  // Returns true once a finish for ID is recorded, or false after TIMEOUTMS without one; each pass
  // lets queued events run for up to 20 ms, so the wait ends at most about that long after the
  // event.
  bool WaitForFinish(int id, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
      for (const Seen& seen : events) {
        if (seen.kind == 'f' && seen.id == id) return true;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
  }
  // The first matching entry or null; the pointer points into events and is valid only until the
  // vector grows.
  const Seen* Find(char kind, int id) const {
    for (const Seen& seen : events) {
      if (seen.kind == kind && seen.id == id) return &seen;
    }
    return nullptr;
  }

 protected:
  // The tests expect the response head's status and content length here, or status 0 when no head
  // arrived.
  void OnAfterRequestSend(FCHttpRequest& r) override {
    events.push_back({'s',
                      r.GetTaskId(),
                      r.GetStatusCode(),
                      r.GetContentLength(),
                      r.GetTotalReceiveByte(),
                      false,
                      {},
                      r.GetRequestHeaders(),
                      r.GetResponseHeaders(),
                      QThread::currentThread()});
    if (onSend) onSend(r);
  }
  // The reason is taken first, outside the lock; Body() is copied while the request's BodyLock is
  // held.
  void OnAfterRequestFinish(FCHttpRequest& r) override {
    reasons[r.GetTaskId()] = r.GetFailureReason();
    std::lock_guard lock(r.BodyLock());
    events.push_back({'f',
                      r.GetTaskId(),
                      r.GetStatusCode(),
                      r.GetContentLength(),
                      r.GetTotalReceiveByte(),
                      r.IsReadOk(),
                      r.Body(),
                      {},
                      {},
                      QThread::currentThread()});
  }
};

class HttpKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Proxy variables are cleared so that a proxy set in the environment cannot take these
    // loopback requests.
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
      qunsetenv(name);
    }
    // Every test depends on the server, so a failed start ends the test here.
    ASSERT_TRUE(m_server.Start());
  }
  // A request with default settings aimed at TARGET on the loopback server.
  HttpRequestInfo Request(const QString& target) {
    HttpRequestInfo info;
    info.m_strUrl = m_server.Url(target);
    return info;
  }
  // Declared before m_kit, so the kit is destroyed first and the server outlives any request still
  // open.
  LoopbackHttpServer m_server;
  RecordingManager m_kit;
};

TEST_F(HttpKitTest, ReadsTheBodyAndReportsOnTheCreatingThread) {
  // 50000 + 3 = 50003 bytes, checked below against the reported content length and the received
  // count.
  const QByteArray body = QByteArray(50000, 'x') + "end";
  m_server.SetReply("/file", {200, {"X-Test: yes"}, body});
  const int first = m_kit.AddRequest(Request("/file"));
  // No reply is scripted for this path; the test expects the server to answer 404.
  const int second = m_kit.AddRequest(Request("/missing"));
  // The test expects task ids numbered from 100 in the order of AddRequest.
  EXPECT_EQ(first, 100);
  EXPECT_EQ(second, 101);
  ASSERT_TRUE(m_kit.WaitForFinish(first));
  ASSERT_TRUE(m_kit.WaitForFinish(second));

  const auto* sent = m_kit.Find('s', first);
  const auto* done = m_kit.Find('f', first);
  ASSERT_TRUE(sent && done);
  // The send entry's index must be lower than the finish entry's.
  EXPECT_LT(sent - m_kit.events.data(), done - m_kit.events.data());
  EXPECT_EQ(sent->status, 200);
  EXPECT_EQ(sent->length, body.size());
  EXPECT_TRUE(sent->requestHeaders.startsWith("GET /file HTTP/1.1\r\n"))
      << sent->requestHeaders.toStdString();
  EXPECT_TRUE(sent->responseHeaders.contains("X-Test: yes\r\n"));
  EXPECT_EQ(done->body, body);
  EXPECT_EQ(done->received, body.size());
  EXPECT_TRUE(done->readOk);
  EXPECT_EQ(m_kit.Find('f', second)->status, 404);
  // Every callback ran on the thread that made the manager.
  for (const auto& seen : m_kit.events) {
    EXPECT_EQ(seen.thread, QThread::currentThread());
  }
  EXPECT_EQ(m_kit.FindRequest(first), nullptr);  // deleted after the finish event
}

TEST_F(HttpKitTest, SendsTheRangeHeadersAndUserAgent) {
  // This reply answers a Range request with 206 and the matching tail, as checked below.
  m_server.SetReply("/file", {200, {}, "0123456789", true, -1, -1, -1, false, true, {}, 0, false});
  HttpRequestInfo info = Request("/file");
  // Offset 4 becomes the header "bytes=4-", and "0123456789" from index 4 is "456789".
  info.m_nStartOffset = 4;
  info.m_strHeader = "X-Extra: 1\r\nAccept: */*\r\n";
  const int id = m_kit.AddRequest(info);
  ASSERT_TRUE(m_kit.WaitForFinish(id));
  EXPECT_EQ(m_kit.Find('f', id)->status, 206);
  EXPECT_EQ(m_kit.Find('f', id)->body, QByteArray("456789"));
  EXPECT_EQ(m_server.LastHeader("Range"), QByteArray("bytes=4-"));
  EXPECT_EQ(m_server.LastHeader("X-Extra"), QByteArray("1"));
  // The default user agent of HttpRequestInfo goes out unchanged.
  EXPECT_EQ(m_server.LastHeader("User-Agent"), info.m_strUserAgent.toUtf8());
  EXPECT_EQ(m_server.LastHeader("Pragma"), QByteArray("no-cache"));
}

TEST_F(HttpKitTest, DeletingARequestCancelsItAndNoEventFollows) {
  // 1000 bytes arrive of an announced 5000, then the server goes quiet, so the request stays open.
  HttpReply slow{200, {}, QByteArray(1000, 'a')};
  slow.announcedLength = 5000;
  slow.stallAfter = 1000;
  m_server.SetReply("/slow", slow);
  const int id = m_kit.AddRequest(Request("/slow"));
  // Delete it as soon as its first bytes are in: the finish event must never come.
  QElapsedTimer clock;
  clock.start();
  // Sleeps instead of pumping events, so the queued send event stays undelivered until after the
  // delete.
  while (m_kit.FindRequest(id)->GetTotalReceiveByte() < 1000 && clock.elapsed() < 10000) {
    QThread::msleep(5);
  }
  ASSERT_EQ(m_kit.FindRequest(id)->GetTotalReceiveByte(), 1000);
  m_kit.DeleteRequest(id);  // the send event is queued but not yet delivered
  EXPECT_EQ(m_kit.FindRequest(id), nullptr);
  // The wait plus the delete must take under 5 s, so deleting does not block on the stalled
  // transfer.
  EXPECT_LT(clock.elapsed(), 5000);
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Neither the queued send event nor a finish came after the delete.
  EXPECT_TRUE(m_kit.events.empty());
}

TEST_F(HttpKitTest, GoesThroughTheProxyWithItsCredentials) {
  // Through a proxy the request line carries the absolute address, so the reply is scripted under
  // it.
  m_server.SetReply("http://tarvik.invalid/pkg.zip", {200, {}, "via proxy"});
  HttpRequestInfo info;
  info.m_strUrl = "http://tarvik.invalid/pkg.zip";
  info.m_strProxyHost = "127.0.0.1";
  // The loopback server acts as the proxy.
  info.m_nProxyPort = m_server.Port();
  info.m_strProxyUsername = "user";
  info.m_strProxyPassword = "secret";
  const int id = m_kit.AddRequest(info);
  ASSERT_TRUE(m_kit.WaitForFinish(id));
  EXPECT_EQ(m_kit.Find('f', id)->body, QByteArray("via proxy"));
  // Basic credentials are the base64 of "user:secret".
  EXPECT_EQ(m_server.LastHeader("Proxy-Authorization"), "Basic " + QByteArray("user:secret").toBase64());
}

TEST_F(HttpKitTest, GivesNoProxyCredentialsWithoutAPassword) {
  m_server.SetReply("http://tarvik.invalid/a", {407, {}, ""});
  HttpRequestInfo info;
  info.m_strUrl = "http://tarvik.invalid/a";
  info.m_strProxyHost = "127.0.0.1";
  info.m_nProxyPort = m_server.Port();
  info.m_strProxyUsername = "user";
  // A username without a password sends no Proxy-Authorization header, and the proxy's 407 is
  // reported as the status.
  const int id = m_kit.AddRequest(info);
  ASSERT_TRUE(m_kit.WaitForFinish(id));
  EXPECT_EQ(m_kit.Find('f', id)->status, 407);
  EXPECT_EQ(m_server.LastHeader("Proxy-Authorization"), QByteArray());
}

TEST_F(HttpKitTest, ReportsAProxyThatRefusesATunnel) {
  // An https address through a proxy opens a CONNECT tunnel, whose authority form host:443 is the
  // key this refusal is scripted under.
  m_server.SetReply("tarvik.invalid:443", {407, {"Proxy-Authenticate: Basic realm=\"p\""}, ""});
  HttpRequestInfo info;
  info.m_strUrl = "https://tarvik.invalid/pkg.zip";
  info.m_strProxyHost = "127.0.0.1";
  info.m_nProxyPort = m_server.Port();
  const int id = m_kit.AddRequest(info);
  ASSERT_TRUE(m_kit.WaitForFinish(id));
  EXPECT_TRUE(m_server.Requests().value(0).startsWith("CONNECT tarvik.invalid:443 "));
  // The proxy's 407 is what the send event reports; the tunnel never opens, so no body is read.
  EXPECT_EQ(m_kit.Find('s', id)->status, 407);
  EXPECT_FALSE(m_kit.Find('f', id)->readOk);
}

TEST_F(HttpKitTest, FollowsHttpRedirectsABoundedNumberOfTimes) {
  m_server.SetReply("/old", {302, {"Location: /new"}, ""});
  m_server.SetReply("/new", {200, {}, "moved"});
  m_server.SetReply("/loop", {302, {"Location: /loop"}, ""});
  // A redirect to a file address must not be followed.
  m_server.SetReply("/file-scheme", {302, {"Location: file:///etc/passwd"}, ""});
  const int moved = m_kit.AddRequest(Request("/old"));
  HttpRequestInfo loopInfo = Request("/loop");
  // With at most 3 redirects, the fourth 302 becomes the final answer.
  loopInfo.m_nMaxRedirects = 3;
  const int loop = m_kit.AddRequest(loopInfo);
  const int fileScheme = m_kit.AddRequest(Request("/file-scheme"));
  ASSERT_TRUE(m_kit.WaitForFinish(moved));
  ASSERT_TRUE(m_kit.WaitForFinish(loop));
  ASSERT_TRUE(m_kit.WaitForFinish(fileScheme));

  EXPECT_EQ(m_kit.Find('f', moved)->status, 200);
  EXPECT_EQ(m_kit.Find('f', moved)->body, QByteArray("moved"));
  EXPECT_EQ(m_kit.Find('f', loop)->status, 302);
  EXPECT_FALSE(m_kit.Find('f', loop)->readOk);
  // The server recorded no empty request head.
  EXPECT_EQ(m_server.Requests().count(QByteArray()), 0);
  int loopRequests = 0;
  for (const QByteArray& head : m_server.Requests()) {
    loopRequests += head.startsWith("GET /loop ") ? 1 : 0;
  }
  EXPECT_EQ(loopRequests, 4);  // the first request and three redirects
  EXPECT_EQ(m_kit.Find('f', fileScheme)->status, 302);
  EXPECT_FALSE(m_kit.Find('f', fileScheme)->readOk);
  // The refused redirect's response is reported as the final one, with the empty body its 302 had.
  EXPECT_TRUE(m_kit.Find('f', fileScheme)->body.isEmpty());
}

TEST_F(HttpKitTest, ASilentServerEndsTheRequestAfterTheStallTimeout) {
  HttpReply silent;
  // The server accepts the connection but never sends a head.
  silent.stallBeforeHeaders = true;
  m_server.SetReply("/silent", silent);
  HttpReply stops{200, {}, QByteArray(100, 'b')};
  // 10 of the 100 bytes arrive, then nothing.
  stops.stallAfter = 10;
  m_server.SetReply("/stops", stops);
  HttpRequestInfo info = Request("/silent");
  // This applies to both requests, since info is reused for the second.
  info.m_nStallTimeout = 500;
  const int silentId = m_kit.AddRequest(info);
  info.m_strUrl = m_server.Url("/stops");
  const int stopsId = m_kit.AddRequest(info);
  ASSERT_TRUE(m_kit.WaitForFinish(silentId));
  ASSERT_TRUE(m_kit.WaitForFinish(stopsId));

  // No head within 500 ms leaves the status at 0.
  EXPECT_EQ(m_kit.Find('s', silentId)->status, 0);
  EXPECT_FALSE(m_kit.Find('f', silentId)->readOk);
  EXPECT_EQ(m_kit.Find('f', stopsId)->status, 200);
  // The 10 bytes that arrived are counted, but the request still ends unread.
  EXPECT_EQ(m_kit.Find('f', stopsId)->received, 10);
  EXPECT_FALSE(m_kit.Find('f', stopsId)->readOk);
}

// A TLS server with a certificate nobody vouches for, from the openssl tool.
TEST_F(HttpKitTest, RefusesAnHttpsServerWhoseCertificateIsNotTrusted) {
  if (QStandardPaths::findExecutable("openssl").isEmpty()) {
    GTEST_SKIP() << "openssl is not installed";
  }
  QTemporaryDir folder;
  const QString key = folder.filePath("key.pem");
  const QString certificate = folder.filePath("cert.pem");
  QProcess make;
  make.start("openssl",
             {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj",
              "/CN=127.0.0.1", "-keyout", key, "-out", certificate, "-days", "1"});
  ASSERT_TRUE(make.waitForFinished(30000));
  ASSERT_EQ(make.exitCode(), 0);
  QProcess server;
  // Port 0 lets the system pick a free port, which s_server prints on its ACCEPT line.
  server.start("openssl", {"s_server", "-accept", "127.0.0.1:0", "-cert", certificate, "-key", key, "-www"});
  QByteArray banner;
  // Output can arrive in pieces, so reading continues until the ACCEPT line is complete.
  while (!banner.contains("ACCEPT") || !banner.endsWith('\n')) {
    ASSERT_TRUE(server.waitForReadyRead(10000));
    banner += server.readAllStandardOutput();
  }
  const QByteArray accept = banner.mid(banner.indexOf("ACCEPT"));
  const QByteArray port = accept.mid(accept.lastIndexOf(':') + 1).trimmed();

  HttpRequestInfo info;
  info.m_strUrl = "https://127.0.0.1:" + QString::fromLatin1(port) + "/";
  const int id = m_kit.AddRequest(info);
  ASSERT_TRUE(m_kit.WaitForFinish(id));
  server.kill();
  server.waitForFinished();
  // The handshake is refused, so no response head arrives and the status stays 0.
  EXPECT_EQ(m_kit.Find('s', id)->status, 0);
  EXPECT_FALSE(m_kit.Find('f', id)->readOk);
}

TEST_F(HttpKitTest, ADrippingServerEndsByTheMinimumSpeedBeforeOrAfterTheHead) {
  HttpReply body{200, {}, QByteArray(400, 'd')};
  body.dripEveryMs = 10;  // far faster than the stall timeout, far slower than the minimum
  m_server.SetReply("/body", body);
  HttpReply head;
  // A raw head over 480 bytes long, dripped like the body, so the head is still incomplete when a
  // window ends with too few bytes.
  head.raw = "HTTP/1.1 200 OK\r\nX-Pad: " + QByteArray(480, 'p') + "\r\nContent-Length: 1\r\n\r\nx";
  head.dripEveryMs = 10;
  m_server.SetReply("/head", head);
  HttpRequestInfo info = Request("/body");
  // Both requests use this 300 ms window, since info is reused.
  info.m_nMinSpeedWindow = 300;
  const int bodyId = m_kit.AddRequest(info);
  info.m_strUrl = m_server.Url("/head");
  const int headId = m_kit.AddRequest(info);
  ASSERT_TRUE(m_kit.WaitForFinish(bodyId));
  ASSERT_TRUE(m_kit.WaitForFinish(headId));

  // The body's head arrived whole, so it reports 200 while the body is cut off partway.
  EXPECT_EQ(m_kit.Find('f', bodyId)->status, 200);
  EXPECT_GT(m_kit.Find('f', bodyId)->received, 0);
  EXPECT_LT(m_kit.Find('f', bodyId)->received, 400);
  EXPECT_FALSE(m_kit.Find('f', bodyId)->readOk);
  // The dripped head never completed, so no status was read.
  EXPECT_EQ(m_kit.Find('s', headId)->status, 0);
  EXPECT_FALSE(m_kit.Find('f', headId)->readOk);
  // The reason names the 1024-byte minimum and the 300 ms window set above.
  EXPECT_TRUE(m_kit.reasons[bodyId].startsWith("fewer than 1024 bytes arrived within 300 ms"))
      << m_kit.reasons[bodyId].toStdString();
}

TEST_F(HttpKitTest, TheBodyLimitStopsAnEndlessOrOverlongBodyInMemory) {
  HttpReply endless{200, {}, QByteArray(65536, 'e')};
  // With no Content-Length and a body that never ends, only the limit can stop it.
  endless.sendContentLength = false;
  endless.endless = true;
  m_server.SetReply("/endless", endless);
  HttpReply announced{200, {}, QByteArray(4096, 'a')};
  // 2^40 bytes are announced, far over the 1 MiB limit, while only 4096 are sent.
  announced.announcedLength = qint64(1) << 40;
  m_server.SetReply("/announced", announced);
  HttpRequestInfo info = Request("/endless");
  // 1 << 20 = 1048576 bytes, the number quoted in the reason below; info is reused, so both
  // requests have it.
  info.m_nMaxBodySize = 1 << 20;
  const int endlessId = m_kit.AddRequest(info);
  info.m_strUrl = m_server.Url("/announced");
  const int announcedId = m_kit.AddRequest(info);
  ASSERT_TRUE(m_kit.WaitForFinish(endlessId));
  ASSERT_TRUE(m_kit.WaitForFinish(announcedId));

  const auto* stopped = m_kit.Find('f', endlessId);
  EXPECT_FALSE(stopped->readOk);
  // The kept body is cut at or below the limit, never past it.
  EXPECT_LE(stopped->body.size(), 1 << 20);
  EXPECT_GT(stopped->body.size(), 0);
  EXPECT_FALSE(m_kit.Find('f', announcedId)->readOk);
  EXPECT_EQ(m_kit.Find('f', announcedId)->received, 0);  // refused on the announced length
  EXPECT_EQ(m_kit.reasons[announcedId], QString("the body is larger than the limit of 1048576 bytes"));
}

TEST_F(HttpKitTest, ARedirectToAHostThatCannotBeReachedReportsStatusZero) {
  // Started and stopped only to get a port on which nothing listens.
  LoopbackHttpServer gone;
  ASSERT_TRUE(gone.Start());
  const QString target = gone.Url("/x");
  gone.Stop();
  // The 302 carries a body, yet nothing of it is reported.
  m_server.SetReply("/moved", {302, {"Location: " + target.toUtf8()}, "see there"});
  const int id = m_kit.AddRequest(Request("/moved"));
  ASSERT_TRUE(m_kit.WaitForFinish(id));
  EXPECT_EQ(m_kit.Find('s', id)->status, 0);
  // The send event reports the failed second hop, with status 0 and length 0, not the 302.
  EXPECT_EQ(m_kit.Find('s', id)->length, 0);
  EXPECT_FALSE(m_kit.Find('f', id)->readOk);
}

TEST_F(HttpKitTest, SendsAnAddressWithBlanksAndBracesEncoded) {
  m_server.SetReply("/my%20file%7Bv%7D%7C1%25.zip", {200, {}, "found"});
  // A blank goes out as %20, "{" as %7B, "}" as %7D, "|" as %7C and "%" itself as %25, so the
  // literal percent sign is not read as the start of an escape.
  const int id = m_kit.AddRequest(Request("/my file{v}|1%.zip"));
  ASSERT_TRUE(m_kit.WaitForFinish(id));
  EXPECT_EQ(m_kit.Find('f', id)->status, 200);
  EXPECT_EQ(m_kit.Find('f', id)->body, QByteArray("found"));
}

TEST_F(HttpKitTest, ReportsStatusZeroWhenNothingListens) {
  // The port is kept after the server stops, so the request targets an address nobody answers.
  const quint16 port = m_server.Port();
  m_server.Stop();
  HttpRequestInfo info;
  info.m_strUrl = QStringLiteral("http://127.0.0.1:%1/x").arg(port);
  const int id = m_kit.AddRequest(info);
  ASSERT_TRUE(m_kit.WaitForFinish(id));
  EXPECT_EQ(m_kit.Find('s', id)->status, 0);
  EXPECT_FALSE(m_kit.Find('f', id)->readOk);
}

}  // namespace
