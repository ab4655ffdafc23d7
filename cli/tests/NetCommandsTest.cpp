/*
 * Runs wenlo's fetch, md5 and sha256 commands as separate processes against a loopback HTTP server
 * whose reply each test sets per path. fetch prints a result line and then the MD5 of the body it
 * received. It writes the output file only when the whole download succeeds and explains a failure
 * on standard error. md5 and sha256 print a file's digest, and sha256 also checks it against a
 * listed one.
 */
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "cli/tests/WenloRunner.h"
#include "tests/http/LoopbackHttpServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

class NetCommands : public IsolatedTest {
 protected:
  // Each test gets a freshly started server, and a failed start ends the test before any request
  // is made.
  void SetUp() override { ASSERT_TRUE(m_server.Start()); }
  LoopbackHttpServer m_server;
};

TEST_F(NetCommands, FetchPrintsTheResultAndTheBodyMd5) {
  m_server.SetReply("/abc", {200, {}, "abc"});
  m_server.SetReply("/gone", {404, {}, "abc"});
  HttpReply cut{200, {}, "abcdef"};
  cut.cutAfter = 3;
  m_server.SetReply("/cut", cut);
  const QString out = m_env.Path("out.bin");
  const struct {
    QString url;
    int exitCode;
    const char* output;
    bool written;
  } cases[] = {
      {m_server.Url("/abc"), 0, "Success\n900150983cd24fb0d6963f7d28e17f72\n", true},
      {m_server.Url("/gone"), 1, "404 error : Not Found\n900150983cd24fb0d6963f7d28e17f72\n", false},
      {m_server.Url("/cut"), 1, "Read Error\n900150983cd24fb0d6963f7d28e17f72\n", false},
      {"no url", 1, "This url is not valid!\n\n", false},
  };
  // The output is removed before each case, so that 'written' shows what that run alone left
  // behind. /gone and /cut print the same digest as /abc, so the digest covers what arrived even
  // when the download fails; for /cut, that is the 3 bytes sent before the cut, "abc".
  for (const auto& c : cases) {
    QFile::remove(out);
    const WenloRun run = Wenlo({"fetch", c.url, out});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.url.toStdString();
    EXPECT_EQ(run.out, c.output) << c.url.toStdString();
    EXPECT_EQ(QFile::exists(out), c.written) << c.url.toStdString();
  }
  EXPECT_EQ(ReadTestFile(m_env.Path("out.bin")), QByteArray());
  EXPECT_EQ(Wenlo({"fetch", m_server.Url("/abc"), out}).exitCode, 0);
  EXPECT_EQ(ReadTestFile(out), QByteArray("abc"));
}

TEST_F(NetCommands, FetchWithNothingListeningSaysItCannotConnect) {
  const QString url = m_server.Url("/x");
  // The URL is taken while the server listens; after Stop nothing answers on that port, so no
  // output file may appear.
  m_server.Stop();
  const WenloRun run = Wenlo({"fetch", url, m_env.Path("out.bin")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, QString("Can't Connect to server\n\n"));
  EXPECT_FALSE(QFile::exists(m_env.Path("out.bin")));
}

TEST_F(NetCommands, FetchSaysOnStandardErrorWhyADownloadFailed) {
  // A redirect back to its own path, a reply without a status line, and an output path that is a
  // folder each fail in their own way. The first output line names the result, and standard error
  // starts with the reason.
  m_server.SetReply("/loop", {302, {"Location: /loop"}, ""});
  HttpReply http09;
  http09.raw = "no status line\r\n";
  m_server.SetReply("/http09", http09);
  ASSERT_TRUE(QDir().mkpath(m_env.Path("taken")));
  m_server.SetReply("/abc", {200, {}, "abc"});
  const struct {
    QString url;
    QString out;
    const char* result;
    const char* why;
  } cases[] = {
      {m_server.Url("/loop"), m_env.Path("out.bin"), "Download Error, status code : 302",
       "wenlo: redirect refused: it leads back to"},
      {m_server.Url("/http09"), m_env.Path("out.bin"), "Can't Connect to server",
       "wenlo: the server's answer is not HTTP/1.x"},
      {m_server.Url("/abc"), m_env.Path("taken"), "Write Error", "wenlo: cannot write"},
  };
  for (const auto& c : cases) {
    const WenloRun run = Wenlo({"fetch", c.url, c.out});
    EXPECT_EQ(run.exitCode, 1) << c.why;
    EXPECT_TRUE(run.out.startsWith(QString(c.result) + "\n")) << run.out.toStdString();
    EXPECT_TRUE(run.err.startsWith(c.why)) << run.err.toStdString();
  }
  EXPECT_FALSE(QFile::exists(m_env.Path("out.bin")));
  EXPECT_TRUE(Wenlo({"fetch", m_server.Url("/abc"), m_env.Path("ok.bin")}).err.isEmpty());
}

TEST_F(NetCommands, Md5PrintsTheDigestOfAFile) {
  ASSERT_TRUE(WriteTestFile(m_env.Path("abc"), "abc"));
  ASSERT_TRUE(WriteTestFile(m_env.Path("empty"), ""));
  EXPECT_EQ(Wenlo({"md5", m_env.Path("abc")}).out, QString("900150983cd24fb0d6963f7d28e17f72\n"));
  EXPECT_EQ(Wenlo({"md5", m_env.Path("empty")}).out, QString("d41d8cd98f00b204e9800998ecf8427e\n"));
  const WenloRun missing = Wenlo({"md5", m_env.Path("missing")});
  EXPECT_EQ(missing.exitCode, 1);
  // A missing input is reported as "wenlo: PATH: " followed by the system's error text, with exit
  // code 1; no file argument at all is a usage error with exit code 2.
  EXPECT_EQ(missing.err, "wenlo: " + m_env.Path("missing") + ": No such file or directory\n");
  EXPECT_EQ(Wenlo({"md5"}).exitCode, 2);
}

TEST_F(NetCommands, Sha256PrintsTheDigestAndChecksItAgainstAListedOne) {
  const QString abc = m_env.Path("abc");
  ASSERT_TRUE(WriteTestFile(abc, "abc"));
  const QString digest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  const WenloRun plain = Wenlo({"sha256", abc});
  EXPECT_EQ(plain.out, digest + "\n");
  EXPECT_EQ(plain.exitCode, 0);

  const struct {
    const char* name;
    QString listed;
    const char* verdict;
    int exitCode;
  } cases[] = {
      {"same digest in upper case", digest.toUpper(), "matches", 0},
      {"another digest", QString(64, 'a'), "mismatch", 1},
      {"malformed", "abc", "mismatch", 1},
  };
  // The listed digest is compared without regard to letter case. Anything else gives mismatch and
  // exit code 1, including a listed digest that is not 64 hex digits, which is also named on
  // standard error.
  for (const auto& c : cases) {
    const WenloRun run = Wenlo({"sha256", abc, c.listed});
    EXPECT_EQ(run.out, digest + "\n" + c.verdict + "\n") << c.name;
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
  }
  EXPECT_TRUE(Wenlo({"sha256", abc, "abc"}).err.contains("not 64 hexadecimal digits"));
  EXPECT_EQ(Wenlo({"sha256", m_env.Path("missing")}).exitCode, 1);
  EXPECT_EQ(Wenlo({"sha256"}).exitCode, 2);
}

}  // namespace
