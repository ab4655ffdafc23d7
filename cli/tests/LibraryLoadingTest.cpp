#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include "cli/tests/WenloRunner.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZipFixture.h"

namespace {

// The libraries wenlo leaves to its command library, by the start of their file names.
const char* const kLibraryOnly[] = {"libcurl", "libminizip", "libudev"};

class LibraryLoading : public IsolatedTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteTestFile(Path("DeviceInfoList.csv"), "Mouse,2516,27,0,Mouse,MouseKey,1.0\r\n"));
    ZipFixtureItem item;
    item.name = "a.txt";
    item.data = "a";
    ASSERT_TRUE(WriteZipFixture(Path("p.zip"), {item}));
    // The dynamic loader names on standard error every file it loads, at start and by dlopen.
    qputenv("LD_DEBUG", "files");
  }
  void TearDown() override { qunsetenv("LD_DEBUG"); }
  QString Path(const QString& name) const { return m_env.Path(name); }
};

// Which of kLibraryOnly the loader's trace on ERR says were loaded.
QSet<QString> LoadedOf(const QString& err) {
  QSet<QString> loaded;
  for (const char* name : kLibraryOnly) {
    const QRegularExpression loadedFile(QStringLiteral("file=\\S*/?%1[.-]").arg(QLatin1String(name)));
    if (loadedFile.match(err).hasMatch()) {
      loaded.insert(QLatin1String(name));
    }
  }
  return loaded;
}

// Commands that do not need libcurl, minizip or libudev start without them; the ones that
// do load them (which also shows the trace is read right), libcurl only when a download
// is made.
TEST_F(LibraryLoading, WenloLoadsLibcurlMinizipAndLibudevOnlyForTheCommandsThatUseThem) {
  const struct {
    const char* name;
    QStringList args;
    QSet<QString> loaded;
  } cases[] = {
      {"help", {"--help"}, {}},
      {"version", {"--version"}, {}},
      {"catalog, beside devices in its group", {"catalog", Path("DeviceInfoList.csv")}, {}},
      {"newer", {"newer", "1.0", "2.0"}, {}},
      {"md5, beside fetch in its group", {"md5", Path("p.zip")}, {}},
      {"sha256", {"sha256", Path("p.zip")}, {}},
      // The command library links minizip and libudev; libcurl comes with the first request.
      {"zip list", {"zip", "list", Path("p.zip")}, {"libminizip", "libudev"}},
      {"devices", {"devices", "--catalog", Path("DeviceInfoList.csv")}, {"libminizip", "libudev"}},
      // Port 1 on loopback refuses at once: the request is made and fails.
      {"fetch", {"fetch", "http://127.0.0.1:1/p.zip", Path("fetched.zip")}, {"libcurl", "libminizip", "libudev"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WenloRun run = Wenlo(c.args);
    ASSERT_NE(run.exitCode, -1);
    ASSERT_TRUE(run.err.contains(QLatin1String("file="))) << "no loader trace: " << run.err.toStdString();
    EXPECT_EQ(LoadedOf(run.err), c.loaded);
  }
}

// A wenlo without its library beside it says so and fails, even when the library lies where
// the same relative path would find it from the current folder.
TEST(CommandLibrary, IsLookedForBesideTheExecutableNotFromTheCurrentFolder) {
  TestEnvironment env;
  const QString copy = env.Path("bin/wenlo");
  ASSERT_TRUE(WriteTestFile(copy, ReadTestFile(WenloProgram())));
  ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));
  QProcess process;
  // The built program's folder: ../lib/tarvik-wenlo/ from there holds the library.
  process.setWorkingDirectory(QFileInfo(WenloProgram()).absolutePath());
  process.start(copy, {"zip", "list", env.Path("p.zip")});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_TRUE(process.readAllStandardError().contains("wenlo: cannot load the command library"));
}

}  // namespace
