/*
 * Checks that every command keeps the suite's exit-code rule and that help, version and usage text
 * go to the right stream. SetUp writes one small valid input per kind of command, a broken XML
 * file, a one-item zip and a signing key pair, all under m_env. The table can then pair each
 * command with a done, failing and wrong call. The first test runs the whole table in one loop;
 * the second covers --version, the help forms, each group's help and "--help" used as a value.
 */
#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "cli/tests/WenloRunner.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZipFixture.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;  // also the "no" of commands that answer with their exit code
constexpr int kWrongCall = 2;

// The system's message for a file that does not exist; commands are expected to pass it on in
// their error text.
const char kMissing[] = "No such file or directory";

class ExitCodes : public IsolatedTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteTestFile(Path("DeviceInfoList.csv"), "Mouse,2516,27,0,Mouse,MouseKey,1.0\r\n"));
    ASSERT_TRUE(WriteTestFile(Path("DownloadInfo.csv"), "1.0,http://a/1\r\n"));
    ASSERT_TRUE(WriteTestFile(Path("List.dat"), "[File]\r\nNUM=1\r\n"));
    ASSERT_TRUE(WriteTestFile(Path("Skins.xml"), "<S><MAIN><KEY>1,2,3,4</KEY></MAIN></S>"));
    // The b element is never closed, which is what makes "xml status" answer 1.
    ASSERT_TRUE(WriteTestFile(Path("Broken.xml"), "<a><b>x</a>"));
    ZipFixtureItem item;
    item.name = "a.txt";
    item.data = "a";
    ASSERT_TRUE(WriteZipFixture(Path("p.zip"), {item}));
    // The key pair lets "catalog sign: done" sign, and makes "catalog keygen: key exists" fail
    // because maker.key is already there.
    const WenloRun keygen = Wenlo({"catalog", "keygen", Path("maker.key"), Path("maker.pub")});
    ASSERT_EQ(keygen.exitCode, 0) << keygen.err.toStdString();
  }
  QString Path(const QString& name) const { return m_env.Path(name); }
};

// One row per command and kind of call: wrong arguments exit 2, a file that is not there
// is said as missing and exits 1, a call that does its work exits 0.
TEST_F(ExitCodes, EveryCommandExitsTwoWhenCalledWronglyOneWhenItFailsAndZeroWhenDone) {
  // Nothing creates this path, so each "missing file" case reads a file that does not exist.
  const QString missing = Path("missing");
  const struct {
    const char* name;
    QStringList args;
    int exitCode;
    const char* err;  // a part of standard error; nullptr: anything (and, with 2, any output)
  } cases[] = {
      {"no command", {}, kWrongCall, "usage: wenlo COMMAND"},
      {"unknown command", {"bogus"}, kWrongCall, "unknown command \"bogus\""},
      {"a group without its command", {"reg"}, kWrongCall, "usage: wenlo reg query"},

      {"reg query: wrong call", {"reg", "query"}, kWrongCall, "usage: wenlo reg query"},
      {"reg query: no such key", {"reg", "query", "HKLM\\Nothing"}, kFailed, nullptr},
      {"reg set: not a key", {"reg", "set", "Nothing", "n", "x"}, kWrongCall, "is not a key"},
      {"reg set: done", {"reg", "set", "HKLM\\K", "n", "x"}, kDone, nullptr},
      {"reg delete: wrong call", {"reg", "delete"}, kWrongCall, "usage: wenlo reg delete"},

      {"catalog: wrong call", {"catalog"}, kWrongCall, "usage: wenlo catalog FILE"},
      {"catalog: missing file", {"catalog", missing}, kFailed, kMissing},
      {"catalog: done", {"catalog", Path("DeviceInfoList.csv")}, kDone, nullptr},
      {"update-info: wrong call", {"update-info"}, kWrongCall, "usage: wenlo update-info"},
      {"update-info: missing file", {"update-info", missing}, kFailed, kMissing},
      {"update-info: done", {"update-info", Path("DownloadInfo.csv")}, kDone, nullptr},
      {"newer: wrong call", {"newer", "1.0"}, kWrongCall, "usage: wenlo newer"},
      {"newer: no", {"newer", "2.0", "1.0"}, kFailed, nullptr},
      {"newer: yes", {"newer", "1.0", "2.0"}, kDone, nullptr},
      {"devices: wrong call", {"devices", "--bogus"}, kWrongCall, "usage: wenlo devices"},
      {"devices: missing catalog", {"devices", "--catalog", missing}, kFailed, kMissing},
      {"devices: done", {"devices", "--catalog", Path("DeviceInfoList.csv")}, kDone, nullptr},

      {"catalog keygen: wrong call", {"catalog", "keygen"}, kWrongCall, "usage: wenlo catalog keygen"},
      {"catalog keygen: key exists",
       {"catalog", "keygen", Path("maker.key"), Path("p.pub")},
       kFailed,
       nullptr},
      {"catalog sign: wrong call", {"catalog", "sign", Path("DownloadInfo.csv")}, kWrongCall, "usage:"},
      {"catalog sign: missing file",
       {"catalog", "sign", "--key", Path("maker.key"), missing},
       kFailed,
       nullptr},
      {"catalog sign: done",
       {"catalog", "sign", "--key", Path("maker.key"), Path("DownloadInfo.csv")},
       kDone,
       nullptr},
      {"catalog verify: wrong call", {"catalog", "verify", Path("DownloadInfo.csv")}, kWrongCall, "usage:"},
      {"catalog verify: missing keys",
       {"catalog", "verify", "--keys", missing, Path("DownloadInfo.csv")},
       kFailed,
       nullptr},

      {"ini get: wrong call", {"ini", "get", Path("List.dat")}, kWrongCall, "usage: wenlo ini get"},
      {"ini get: missing file", {"ini", "get", missing, "File", "NUM"}, kFailed, kMissing},
      {"ini get: no such value", {"ini", "get", Path("List.dat"), "File", "Other"}, kFailed, "no value"},
      {"ini get: done", {"ini", "get", Path("List.dat"), "File", "NUM"}, kDone, nullptr},
      {"ini set: wrong call", {"ini", "set", Path("List.dat"), "File"}, kWrongCall, "usage: wenlo ini set"},
      {"ini set: folder missing", {"ini", "set", Path("none/List.dat"), "File", "N", "1"}, kFailed, nullptr},
      {"ini set: done", {"ini", "set", Path("New.dat"), "File", "N", "1"}, kDone, nullptr},

      {"xml status: wrong call", {"xml", "status"}, kWrongCall, "usage: wenlo xml status"},
      {"xml status: not well formed", {"xml", "status", Path("Broken.xml")}, 1, nullptr},
      // Its answer is its exit code: "cannot be read" keeps its own 2 apart from "not well formed".
      {"xml status: missing file", {"xml", "status", missing}, 2, nullptr},  // printed as its answer
      {"xml status: well formed", {"xml", "status", Path("Skins.xml")}, kDone, nullptr},
      {"xml text: wrong call", {"xml", "text", Path("Skins.xml")}, kWrongCall, "usage: wenlo xml text"},
      {"xml text: missing file", {"xml", "text", missing, "MAIN", "KEY"}, kFailed, kMissing},
      {"xml text: done", {"xml", "text", Path("Skins.xml"), "MAIN", "KEY"}, kDone, nullptr},
      {"xml attr: missing file", {"xml", "attr", missing, "MAIN", "KEY", "A"}, kFailed, kMissing},
      {"xml rect: missing file", {"xml", "rect", missing, "MAIN", "KEY"}, kFailed, kMissing},
      {"xml rect: done", {"xml", "rect", Path("Skins.xml"), "MAIN", "KEY"}, kDone, nullptr},

      {"fetch: wrong call", {"fetch", "http://127.0.0.1:1/"}, kWrongCall, "usage: wenlo fetch"},
      {"md5: wrong call", {"md5"}, kWrongCall, "usage: wenlo md5"},
      {"md5: missing file", {"md5", missing}, kFailed, kMissing},
      {"md5: a folder", {"md5", m_env.Root()}, kFailed, "Is a directory"},
      {"md5: done", {"md5", Path("p.zip")}, kDone, nullptr},
      {"sha256: wrong call", {"sha256"}, kWrongCall, "usage: wenlo sha256"},
      {"sha256: missing file", {"sha256", missing}, kFailed, kMissing},
      {"sha256: mismatch", {"sha256", Path("p.zip"), QString(64, '0')}, kFailed, nullptr},
      {"sha256: done", {"sha256", Path("p.zip")}, kDone, nullptr},

      {"zip list: wrong call", {"zip", "list"}, kWrongCall, "usage: wenlo zip list"},
      {"zip list: missing file", {"zip", "list", missing}, kFailed, kMissing},
      {"zip list: not an archive", {"zip", "list", Path("List.dat")}, kFailed, "is not a zip archive"},
      {"zip list: done", {"zip", "list", Path("p.zip")}, kDone, nullptr},
      {"zip extract: wrong call", {"zip", "extract", Path("p.zip")}, kWrongCall, "usage: wenlo zip extract"},
      {"zip extract: missing file", {"zip", "extract", missing, Path("out")}, kFailed, kMissing},
      {"zip extract: done", {"zip", "extract", Path("p.zip"), Path("out")}, kDone, nullptr},
  };
  // The extract target is made before the loop, so "zip extract: done" has a folder to write into.
  ASSERT_TRUE(QDir().mkpath(Path("out")));
  for (const auto& c : cases) {
    // Adds the case name to each failure message, since one test runs every row.
    SCOPED_TRACE(c.name);
    const WenloRun run = Wenlo(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    if (c.err != nullptr) {
      EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.err))) << run.err.toStdString();
    }
    // Only wrong calls with an expected text must leave standard output empty; "xml status:
    // missing file" exits 2 with err nullptr because it prints its answer there.
    if (c.exitCode == kWrongCall && c.err != nullptr) {
      EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
  }
}

TEST_F(ExitCodes, HelpAndVersionGoToStandardOutputAndExitZero) {
  const WenloRun version = Wenlo({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // The version line is "wenlo" followed by the build's TARVIK_VERSION.
  EXPECT_EQ(version.out, QStringLiteral("wenlo %1\n").arg(QLatin1String(TARVIK_VERSION)));

  const WenloRun help = Wenlo({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.contains("usage: wenlo COMMAND"));
  EXPECT_TRUE(help.err.isEmpty());
  // "help" and "-h" must print exactly what --help prints.
  EXPECT_EQ(Wenlo({"help"}).out, help.out);
  EXPECT_EQ(Wenlo({"-h"}).out, help.out);
  // Without a command the same text is a wrong call: standard error, exit 2.
  const WenloRun bare = Wenlo({});
  EXPECT_TRUE(bare.out.isEmpty());
  EXPECT_EQ(bare.err, help.out);

  // Each group's help lists its own commands and no other.
  const QStringList groups = {"reg", "catalog", "update-info", "newer", "devices", "fetch",
                              "md5", "sha256",  "ini",         "xml",   "zip"};
  for (const QString& group : groups) {
    SCOPED_TRACE(group.toStdString());
    const WenloRun groupHelp = Wenlo({group, "--help"});
    EXPECT_EQ(groupHelp.exitCode, 0) << groupHelp.err.toStdString();
    // Only lines starting with two spaces and "wenlo " are usage lines; summary lines start with
    // six spaces and are left out.
    const QStringList usages = groupHelp.out.split('\n').filter(QRegularExpression("^  wenlo "));
    ASSERT_FALSE(usages.isEmpty()) << groupHelp.out.toStdString();
    for (const QString& usage : usages) {
      // The space after the group name keeps a longer command word from passing as the group.
      EXPECT_TRUE(usage.startsWith("  wenlo " + group + ' ')) << usage.toStdString();
    }
    EXPECT_EQ(Wenlo({"help", group}).out, groupHelp.out);
  }
  // A full command's help shows just its own usage line.
  EXPECT_EQ(Wenlo({"reg", "query", "--help"}).out.count("  wenlo "), 1);
  // "help" with an unknown command is a wrong call.
  EXPECT_EQ(Wenlo({"help", "bogus"}).exitCode, kWrongCall);

  // After a command's arguments, "--help" is a value like any other.
  const WenloRun value = Wenlo({"ini", "set", Path("Help.dat"), "File", "KEY", "--help"});
  EXPECT_EQ(value.exitCode, 0);
  EXPECT_EQ(Wenlo({"ini", "get", Path("Help.dat"), "File", "KEY"}).out, "--help\n");
}

}  // namespace
