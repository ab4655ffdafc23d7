#include <gtest/gtest.h>

#include "tests/http/LoopbackHttpServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "cli/tests/WenloRunner.h"

namespace {

class NetCommands : public IsolatedTest {
 protected:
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
  m_server.Stop();
  const WenloRun run = Wenlo({"fetch", url, m_env.Path("out.bin")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, QString("Can't Connect to server\n\n"));
  EXPECT_FALSE(QFile::exists(m_env.Path("out.bin")));
}

TEST_F(NetCommands, Md5PrintsTheDigestOfAFile) {
  ASSERT_TRUE(WriteTestFile(m_env.Path("abc"), "abc"));
  ASSERT_TRUE(WriteTestFile(m_env.Path("empty"), ""));
  EXPECT_EQ(Wenlo({"md5", m_env.Path("abc")}).out, QString("900150983cd24fb0d6963f7d28e17f72\n"));
  EXPECT_EQ(Wenlo({"md5", m_env.Path("empty")}).out, QString("d41d8cd98f00b204e9800998ecf8427e\n"));
  const WenloRun missing = Wenlo({"md5", m_env.Path("missing")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.startsWith("wenlo: cannot read")) << missing.err.toStdString();
  EXPECT_EQ(Wenlo({"md5"}).exitCode, 2);
}

}  // namespace
